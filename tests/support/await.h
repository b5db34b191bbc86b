#pragma once

// Runs a coroutine to completion in a nested event loop and returns its result or rethrows its
// exception. (QCoro::waitFor of this QCoro version never returns when the task throws.)

#include <qcoro/qcorotask.h>

#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace nestara::test {

namespace detail {

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, QEventLoop &loop, bool &done, std::optional<T> &result, std::exception_ptr &error)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> drive(QCoro::Task<> task, QEventLoop &loop, bool &done, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

template <typename T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        detail::drive(std::move(task), loop, done, error);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        detail::drive(std::move(task), loop, done, result, error);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace nestara::test
