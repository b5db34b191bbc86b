#pragma once

// The new listing form. It holds what was typed; the page sends it.

#include "app/shared/models/market_item.h"

#include <QWidget>

#include <cstdint>
#include <optional>

namespace platform::widgets {
class Button;
class Dropdown;
class SegmentedButton;
class TextField;
} // namespace platform::widgets

namespace nestara {

// The price as typed, Persian digits allowed; 0 when it is not a plain decimal whole number.
std::int64_t marketPriceFromText(const QString &text);

class MarketForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinTitleLength = 3;

    explicit MarketForm(QWidget *parent = nullptr);

    QString mode() const;
    QString category() const;
    QString condition() const;
    // The listing as it is sent for `cityId`; none when the trimmed title is too short.
    std::optional<MarketItemDraft> draft(std::int64_t cityId) const;

    platform::widgets::SegmentedButton *modes() const { return _modes; }
    platform::widgets::TextField *titleField() const { return _title; }
    platform::widgets::Dropdown *categories() const { return _category; }
    platform::widgets::Dropdown *conditions() const { return _condition; }
    // Shown only for a sale; what it holds is sent in every mode.
    platform::widgets::TextField *priceField() const { return _price; }
    platform::widgets::TextField *descriptionField() const { return _description; }
    platform::widgets::TextField *contactField() const { return _contact; }
    platform::widgets::Button *submitButton() const { return _submit; }

signals:
    // "ثبت" pressed, or Enter in a single-line field.
    void submitRequested();

private:
    platform::widgets::SegmentedButton *_modes;
    platform::widgets::TextField *_title;
    platform::widgets::Dropdown *_category;
    platform::widgets::Dropdown *_condition;
    platform::widgets::TextField *_price;
    platform::widgets::TextField *_description;
    platform::widgets::TextField *_contact;
    platform::widgets::Button *_submit;
};

} // namespace nestara
