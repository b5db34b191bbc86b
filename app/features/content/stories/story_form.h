#pragma once

// The form for a family's story. It holds what was typed; the page sends it.

#include "app/shared/models/story.h"

#include <QWidget>

namespace platform::widgets {
class Button;
class Dropdown;
class TextField;
} // namespace platform::widgets

namespace nestara {

class StoryForm : public QWidget {
    Q_OBJECT
public:
    explicit StoryForm(QWidget *parent = nullptr);

    // Every text trimmed; nothing is required.
    StoryDraft draft() const;

    platform::widgets::TextField *aliasField() const { return _alias; }
    platform::widgets::Dropdown *topics() const { return _topic; }
    platform::widgets::TextField *titleField() const { return _title; }
    platform::widgets::TextField *bodyField() const { return _body; }
    platform::widgets::Button *submitButton() const { return _submit; }

signals:
    void submitRequested();

private:
    platform::widgets::TextField *_alias;
    platform::widgets::Dropdown *_topic;
    platform::widgets::TextField *_title;
    platform::widgets::TextField *_body;
    platform::widgets::Button *_submit;
};

} // namespace nestara
