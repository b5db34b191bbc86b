#pragma once

#include <QString>

#include <exception>

namespace nestara {

// The one Persian sentence the user sees for any failure. Never throws.
QString errorMessage(const std::exception_ptr &error) noexcept;
QString errorMessage(const std::exception &error) noexcept;

namespace messages {
inline const QString kGeneric = QStringLiteral("خطایی رخ داد. دوباره تلاش کنید.");
inline const QString kNoConnection = QStringLiteral("ارتباط با سرور برقرار نشد. اتصال اینترنت را بررسی کنید.");
inline const QString kSignInAgain = QStringLiteral("لطفاً دوباره وارد شوید.");
// The token could not be removed from disk: this run is signed out, the next would not be.
inline const QString kSignOutNotSaved =
    QStringLiteral("خروج از حساب روی این رایانه ثبت نشد و اجرای بعدی برنامه دوباره با همین حساب باز می‌شود.");
} // namespace messages

} // namespace nestara
