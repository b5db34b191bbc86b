/*
 * Shuts down connections that wait too long for a complete request. A background thread lists the
 * process's sockets at intervals and matches them by peer address and port with the entries that
 * handling() and finished() update from the request side. One mutex guards those entries and the
 * stop flag, and the thread releases it while it reads /proc.
 */
#include "server/api/connection_watchdog.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace nestara::server {

namespace {

struct Endpoint {
    std::string address;
    int port = 0;
};

std::optional<Endpoint> endpointOf(const sockaddr_storage &storage)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto &in = reinterpret_cast<const sockaddr_in &>(storage);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        return Endpoint{text, ntohs(in.sin_port)};
    }
    if (storage.ss_family == AF_INET6) {
        const auto &in6 = reinterpret_cast<const sockaddr_in6 &>(storage);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        return Endpoint{text, ntohs(in6.sin6_port)};
    }
    return std::nullopt;
}

std::string keyOf(const std::string &address, int port)
{
    // The address must be spelt as httplib spells `remote_addr`, or mark() and the socket scan
    // would keep separate entries for one connection.
    return address + ' ' + std::to_string(port);
}

// Accepted connections of the service's port, by peer; the listening socket has no peer.
std::map<std::string, int> acceptedConnections(int listenPort)
{
    std::map<std::string, int> found;
    DIR *folder = opendir("/proc/self/fd");
    if (!folder)
        return found;
    while (const dirent *entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        int fd = -1;
        // Skips "." and "..", which are not numbers, and the descriptor that this very listing has
        // open.
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc() || fd == dirfd(folder))
            continue;
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        // Fails for descriptors that are not sockets, such as files and pipes.
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0)
            continue;
        const auto self = endpointOf(local);
        if (!self || self->port != listenPort)
            continue;
        sockaddr_storage remote{};
        length = sizeof remote;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&remote), &length) != 0)
            continue;
        if (const auto peer = endpointOf(remote))
            found.emplace(keyOf(peer->address, peer->port), fd);
    }
    closedir(folder);
    return found;
}

} // namespace

ConnectionWatchdog::ConnectionWatchdog(int listenPort, std::chrono::milliseconds requestTimeLimit)
    : _listenPort(listenPort), _limit(requestTimeLimit), _thread([this] { run(); })
{
}

ConnectionWatchdog::~ConnectionWatchdog()
{
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void ConnectionWatchdog::handling(const httplib::Request &request)
{
    mark(request, true);
}

void ConnectionWatchdog::finished(const httplib::Request &request)
{
    mark(request, false);
}

void ConnectionWatchdog::mark(const httplib::Request &request, bool handling)
{
    const std::lock_guard lock(_mutex);
    Connection &connection = _connections[keyOf(request.remote_addr, request.remote_port)];
    connection.handling = handling;
    connection.waitingSince = Clock::now();
}

void ConnectionWatchdog::run()
{
    const auto interval = std::clamp(_limit / 4, std::chrono::milliseconds(50), std::chrono::milliseconds(1000));
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        _wake.wait_for(lock, interval);
        if (_stopping)
            break;
        lock.unlock();
        const auto open = acceptedConnections(_listenPort);
        lock.lock();
        const auto now = Clock::now();
        // Forget closed connections, meet new ones, cut those waiting too long.
        for (auto it = _connections.begin(); it != _connections.end();) {
            if (open.count(it->first))
                ++it;
            else
                it = _connections.erase(it);
        }
        for (const auto &[key, fd] : open) {
            auto [it, isNew] = _connections.try_emplace(key, Connection{fd, now, false});
            Connection &connection = it->second;
            connection.fd = fd;
            if (!connection.handling && now - connection.waitingSince > _limit) {
                // The worker blocked on this socket sees the end of the stream and lets it go.
                shutdown(fd, SHUT_RDWR);
                connection.waitingSince = now;
            }
        }
    }
}

} // namespace nestara::server
