#include "app/core/storage/secret_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace nestara {
namespace {

SecretStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound: return SecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError: return SecretStore::Status::Unavailable;
    default: return SecretStore::Status::Failed;
    }
}

// Jobs resume us from inside their own finished signal, so they are deleted later.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
template <typename JobType>
using JobPtr = std::unique_ptr<JobType, DeleteLater>;

template <typename JobType>
QCoro::Task<QKeychain::Error> run(JobPtr<JobType> &job)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return job->error();
}

} // namespace

// Windows' credential store has one flat list of entries for all programs, and QtKeychain names
// an entry by its key alone: the service goes into the name, so that another program's
// "access_token" is never read, overwritten or deleted as ours. Elsewhere the service is an
// attribute of the entry already.
QString KeychainSecretStore::entryName(const QString &key) const
{
#ifdef Q_OS_WIN
    return _service + QLatin1Char('/') + key;
#else
    return key;
#endif
}

QCoro::Task<SecretStore::ReadResult> KeychainSecretStore::read(QString key)
{
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(_service));
    job->setKey(entryName(key));
    const auto error = co_await run(job);
    co_return ReadResult{statusOf(error), error == QKeychain::NoError ? job->textData() : QString()};
}

QCoro::Task<SecretStore::Status> KeychainSecretStore::write(QString key, QString value)
{
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(_service));
    job->setKey(entryName(key));
    job->setTextData(value);
    co_return statusOf(co_await run(job));
}

QCoro::Task<SecretStore::Status> KeychainSecretStore::remove(QString key)
{
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(_service));
    job->setKey(entryName(key));
    const auto status = statusOf(co_await run(job));
    co_return status == Status::NotFound ? Status::Ok : status;
}

} // namespace nestara
