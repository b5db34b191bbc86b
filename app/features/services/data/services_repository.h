#pragma once

#include "app/core/network/api_client.h"
#include "app/shared/models/benefit.h"
#include "app/shared/models/service_center.h"

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nestara {

// One filter combination of the services screen; equal keys share one cached list.
struct ServicesKey {
    std::optional<QString> category;
    std::int64_t cityId = 0;
    std::optional<std::int64_t> maxPriceLevel;

    std::weak_ordering operator<=>(const ServicesKey &) const = default;
    bool operator==(const ServicesKey &) const = default;
};

// One filter combination of the benefits screen.
struct BenefitsKey {
    std::optional<QString> barrier;
    bool eligibleOnly = false;

    std::weak_ordering operator<=>(const BenefitsKey &) const = default;
    bool operator==(const BenefitsKey &) const = default;
};

// The directories of service centres and benefits.
class ServicesRepository {
public:
    explicit ServicesRepository(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // GET /services?city_id=..[&category=..][&max_price_level=..], in reply order.
    QCoro::Task<std::vector<ServiceCenter>> services(ServicesKey key);
    // GET /benefits?[barrier=..&]eligible_only=true|false, in reply order.
    QCoro::Task<std::vector<Benefit>> benefits(BenefitsKey key);

private:
    std::shared_ptr<ApiClient> _client;
};

extern const platform::state::Provider<std::shared_ptr<ServicesRepository>> servicesRepositoryProvider;
extern const platform::state::FutureProviderFamily<std::vector<ServiceCenter>, ServicesKey> servicesProvider;
extern const platform::state::FutureProviderFamily<std::vector<Benefit>, BenefitsKey> benefitsProvider;

} // namespace nestara
