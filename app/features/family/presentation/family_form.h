#pragma once

#include "app/features/family/presentation/family_options.h"
#include "app/shared/models/city.h"
#include "app/shared/models/family_profile.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace platform::widgets {
class Button;
class Dropdown;
class IconButton;
class SegmentedButton;
class SwitchRow;
class Text;
class TextField;
} // namespace platform::widgets

namespace nestara {

// The family's profile as a form of optional questions, started from one profile and kept as the
// user leaves it. In onboarding mode it also asks for the user's name and gender and offers "بعداً".
// The form sends nothing itself: its page saves what profile(), name() and gender() return.
class FamilyForm : public QWidget {
    Q_OBJECT
public:
    FamilyForm(const FamilyProfile &start, std::vector<City> cities, bool onboarding, QWidget *parent = nullptr);

    // The profile as entered; the number fields are read by parseNumberField.
    FamilyProfile profile() const;
    // The name as typed, trimmed; empty when not asked for.
    QString name() const;
    std::optional<QString> gender() const;
    int children() const { return _children; }

    platform::widgets::Button *saveButton() const { return _save; }
    // Null outside onboarding.
    platform::widgets::Button *laterButton() const { return _later; }

private:
    platform::widgets::Dropdown *choice(const QString &label, FamilyOptions options, QString &key, const char *objectName);
    QWidget *childrenRow();
    platform::widgets::TextField *numberField(const QString &label, std::int64_t value, const char *objectName);
    void setChildren(int children);

    std::vector<City> _cities;
    std::optional<std::int64_t> _cityId;
    QString _marital;
    QString _stage;
    int _children = 0;
    QString _housing;
    QString _fatherJob;
    QString _motherJob;

    platform::widgets::TextField *_name = nullptr;
    platform::widgets::SegmentedButton *_gender = nullptr;
    platform::widgets::TextField *_income = nullptr;
    platform::widgets::TextField *_housingCost = nullptr;
    platform::widgets::Text *_childrenCount = nullptr;
    platform::widgets::IconButton *_fewer = nullptr;
    platform::widgets::SwitchRow *_insurance = nullptr;
    platform::widgets::Button *_save = nullptr;
    platform::widgets::Button *_later = nullptr;
};

} // namespace nestara
