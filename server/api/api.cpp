#include "server/api/api.h"

#include "server/api/handlers/routes.h"

namespace nestara::server {

Api::Api(httplib::Server &server, Store &store) : _solver(store), _router(server, store)
{
    addAccountRoutes(_router, store);
    addSolverRoutes(_router, store, _solver);
    addDirectoryRoutes(_router, store);
    addCommunityRoutes(_router, store);
}

} // namespace nestara::server
