#pragma once

// The values the client's option tables send, shared by every operation that reads them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace nestara::server::values {

inline const std::vector<std::string_view> kMaritalStatuses = {"single", "engaged", "married"};
inline const std::vector<std::string_view> kStages = {"decision", "preparation", "pregnancy",
                                                      "birth",    "infant",      "growth"};
inline const std::vector<std::string_view> kHousingStatuses = {"owner", "rent", "with_family"};
inline const std::vector<std::string_view> kEmployments = {"employed", "student", "none"};
inline const std::vector<std::string_view> kGenders = {"female", "male"};

// Toman; far beyond any household figure, small enough for every sum the service makes.
inline constexpr std::int64_t kMaxAmount = 10'000'000'000'000;
inline constexpr std::int64_t kMaxChildren = 20;

} // namespace nestara::server::values
