#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <unordered_map>

namespace nestara::server {

// Open connections, overall and per client address, so that no client (and no crowd) can take
// more than its share of sockets and memory.
class ConnectionCount {
public:
    ConnectionCount(std::size_t maxTotal, std::size_t maxPerAddress) : _maxTotal(maxTotal), _maxPerAddress(maxPerAddress)
    {
    }
    ConnectionCount(const ConnectionCount &) = delete;
    ConnectionCount &operator=(const ConnectionCount &) = delete;

    // Counts a connection for as long as it lives.
    class Ticket {
    public:
        Ticket(ConnectionCount &count, std::string address) : _count(&count), _address(std::move(address)) {}
        Ticket(Ticket &&other) noexcept : _count(std::exchange(other._count, nullptr)), _address(std::move(other._address)) {}
        Ticket &operator=(Ticket &&) = delete;
        ~Ticket()
        {
            if (_count)
                _count->release(_address);
        }

    private:
        ConnectionCount *_count;
        std::string _address;
    };

    // None when the service or this address already holds as many connections as allowed.
    std::optional<Ticket> admit(const std::string &address);
    std::size_t total() const;

private:
    void release(const std::string &address);

    const std::size_t _maxTotal;
    const std::size_t _maxPerAddress;
    mutable std::mutex _mutex;
    std::size_t _total = 0;
    std::unordered_map<std::string, std::size_t> _byAddress;
};

} // namespace nestara::server
