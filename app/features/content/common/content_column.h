#pragma once

// The reading column of the community screens' server-backed regions.

#include <memory>

class QVBoxLayout;
class QWidget;

namespace nestara {

// Builds a column at most the content width and centred, items the theme's small spacing apart
// and free room under the last. Inside a page's body the frame gives the inset; a list that
// scrolls on its own (a learn tab) brings its own.
class ContentColumn {
public:
    enum class Inset { FromPage, Own };

    explicit ContentColumn(Inset inset = Inset::FromPage);
    ~ContentColumn();
    ContentColumn(const ContentColumn &) = delete;
    ContentColumn &operator=(const ContentColumn &) = delete;

    // The column itself, to parent items to or read the theme from.
    QWidget *widget() const { return _column; }
    QVBoxLayout *layout() const { return _layout; }
    void add(QWidget *item);
    void addSpace(int pixels);
    // Hands over the centred column; the builder is spent.
    QWidget *finish();

private:
    std::unique_ptr<QWidget> _holder;
    QWidget *_column;
    QVBoxLayout *_layout;
};

} // namespace nestara
