/*
 * Decodes the signed-in user, making sure the reply is an object before looking for the name.
 */
#include "app/shared/models/user_record.h"

#include "app/shared/models/json_text.h"

namespace nestara {

UserRecord UserRecord::fromJson(const platform::json::Json &json)
{
    UserRecord user;
    user._name = optionalText(platform::json::requireObject(json), "name");
    return user;
}

} // namespace nestara
