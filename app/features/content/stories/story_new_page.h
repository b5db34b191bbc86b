#pragma once

#include "app/core/page/page.h"

namespace nestara {

class StoryForm;

// The family's own story, sent for review. Thanks on success and back to the list; on failure
// the form stays as it was, with the service's sentence in a snack-bar.
class StoryNewPage : public Page {
    Q_OBJECT
public:
    explicit StoryNewPage(const PageContext &context, QWidget *parent = nullptr);

    StoryForm *form() const { return _form; }
    bool isSending() const { return _send->isRunning(); }

private:
    QCoro::Task<> send(ActionScope &scope);

    StoryForm *_form;
    Action *_send;
};

} // namespace nestara
