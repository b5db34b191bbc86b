#pragma once

#include "app/core/page/page.h"

namespace nestara {

class Article;

// One learn article in full: title, reading time and body. The article comes with the route.
class ArticlePage : public Page {
    Q_OBJECT
public:
    explicit ArticlePage(const PageContext &context, QWidget *parent = nullptr);

private:
    void showArticle(const Article &article);
};

} // namespace nestara
