#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

namespace nestara {

// Where secrets (the bearer token) are kept when the system offers a credential store.
class SecretStore {
public:
    enum class Status { Ok, NotFound, Unavailable, Failed };
    struct ReadResult {
        Status status;
        QString value;
    };

    virtual ~SecretStore() = default;
    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    virtual QCoro::Task<Status> write(QString key, QString value) = 0;
    virtual QCoro::Task<Status> remove(QString key) = 0;
};

// The service the application's secrets are kept under in the system's credential store.
inline const QString kCredentialService = QStringLiteral("Nestara");

// The operating system's credential store through QtKeychain (Windows Credential Manager,
// Secret Service or KWallet on Linux, Keychain on macOS).
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service) : _service(std::move(service)) {}

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString value) override;
    QCoro::Task<Status> remove(QString key) override;

private:
    QString entryName(const QString &key) const;

    QString _service;
};

} // namespace nestara
