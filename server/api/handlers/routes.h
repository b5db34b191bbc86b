#pragma once

#include "server/api/router.h"
#include "server/api/sign_in_throttle.h"
#include "server/domain/member_numbers.h"
#include "server/domain/solver.h"
#include "server/sign_in/sign_in_codes.h"
#include "server/storage/store.h"

namespace nestara::server {

// Sign-in: by the phone number alone, or, with `codes`, by a one-time code sent to it.
void addSignInRoutes(Router &router, Store &store, SignInThrottle &throttle, const SignInCodes *codes);
// The user record, the family profile and the city list.
void addAccountRoutes(Router &router, Store &store);
// Barriers, plans, feedback on plans and the support calculator.
void addSolverRoutes(Router &router, Store &store, const Solver &solver);
// Service centres and benefits.
void addDirectoryRoutes(Router &router, Store &store);
// The directory read-only through the HSDS 3.0 API, without sign-in: other directories read ours.
void addHsdsRoutes(Router &router, Store &store);
// Market, stories, club, journey and articles.
void addCommunityRoutes(Router &router, Store &store, const MemberNumbers &members);
// Reports, the family's own stories and listings, and removing a listing.
void addModerationRoutes(Router &router, Store &store);

} // namespace nestara::server
