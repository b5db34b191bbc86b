/*
 * Turns the SMS gateway's JSON file into an SmsGatewayConfig, and answers a setting it rejects
 * with a GatewayConfigError that says why. loadGatewayConfig() parses the file and wraps it in a
 * Reader, which checks the type of a field as it is fetched and words the complaints.
 * parseAddress(), parseSuccess() and readKey() handle the settings with rules of their own. The
 * key comes last, because the check that {key} has something to stand for needs the address,
 * headers and body already filled in.
 */
#include "server/sign_in/gateway_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace nestara::server {

namespace {

using Json = nlohmann::ordered_json;

// A field that loadGatewayConfig() learns to read must be added here too, or a file that uses it
// is refused as unknown.
const std::set<std::string> kFields = {"method",  "url",     "headers",         "form",        "json",
                                       "success", "key_env", "key_file",        "key_credential",
                                       "retries", "ca_file", "timeout_seconds", "backoff_seconds"};

// A file's text, read from the descriptor that was checked, so the file checked is the one read.
std::string readFile(const std::string &path, bool ownerOnly, const std::string &what)
{
    // O_CLOEXEC keeps the descriptor, which may be that of a key file, from programs this process
    // starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw GatewayConfigError(what + " " + path + " cannot be opened: " + std::strerror(errno));
    struct stat status{};
    std::string text;
    try {
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
            throw GatewayConfigError(what + " " + path + " is not a regular file");
        // Any permission bit for group or others is enough to refuse, not just reading: 0600 and
        // 0400 pass, 0640 and 0610 do not.
        if (ownerOnly && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            throw GatewayConfigError(what + " " + path +
                                     " may be read by other users; the key must be readable by its owner only "
                                     "(chmod 600 " + path + ")");
        std::array<char, 4096> buffer{};
        ssize_t n = 0;
        // read() gives 0 at the end of the file and a negative number on an error; both leave the
        // loop, so the test below tells them apart.
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            text.append(buffer.data(), static_cast<std::size_t>(n));
        if (n < 0)
            throw GatewayConfigError(what + " " + path + " cannot be read: " + std::strerror(errno));
    } catch (...) {
        ::close(fd);
        // Passed on unchanged; the catch exists to close the descriptor on each way out by
        // exception, a failed allocation in append() included.
        throw;
    }
    ::close(fd);
    return text;
}

// Typed access to the fields of the configuration. It refers to the parsed JSON without copying
// it, so that object must outlive the Reader.
class Reader {
public:
    Reader(const Json &config, std::string path) : _config(config), _path(std::move(path)) {}

    // [[noreturn]] tells the compiler that a failed check ends here, so callers go on without a
    // return or an else.
    [[noreturn]] void fail(const std::string &why) const
    {
        throw GatewayConfigError("the SMS gateway configuration " + _path + ": " + why);
    }
    // The pointer leads into the configuration itself; null means the field is absent, while a
    // field set to JSON null is found.
    const Json *find(const char *field) const
    {
        const auto it = _config.find(field);
        return it == _config.end() ? nullptr : &*it;
    }
    // An empty result can only mean an absent optional field, because a field present but empty is
    // refused. Callers rely on this when they test with empty().
    std::string text(const char *field, bool required) const
    {
        const Json *value = find(field);
        if (!value) {
            if (required)
                fail(std::string("\"") + field + "\" is missing");
            return {};
        }
        if (!value->is_string() || value->get_ref<const std::string &>().empty())
            fail(std::string("\"") + field + "\" must be a non-empty text");
        return value->get<std::string>();
    }
    // Accepts fractions and cuts them to whole milliseconds: 2.5 becomes 2500 ms. Both limits are
    // allowed values, and `fallback` is returned only when the field is absent.
    std::chrono::milliseconds seconds(const char *field, double min, double max, std::chrono::milliseconds fallback) const
    {
        const Json *value = find(field);
        if (!value)
            return fallback;
        if (!value->is_number() || value->get<double>() < min || value->get<double>() > max)
            fail(std::string("\"") + field + "\" must be a number of seconds from " + std::to_string(int(min)) +
                 " to " + std::to_string(int(max)));
        return std::chrono::milliseconds(static_cast<long long>(value->get<double>() * 1000));
    }
    // Pairs keep the order of the file, as ordered_json does. Unlike text(), this accepts empty
    // values; an absent field gives an empty list.
    std::vector<std::pair<std::string, std::string>> texts(const char *field) const
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        const Json *value = find(field);
        if (!value)
            return pairs;
        if (!value->is_object())
            fail(std::string("\"") + field + "\" must be an object of texts");
        for (const auto &[name, item] : value->items()) {
            if (!item.is_string())
                fail(std::string("\"") + field + "." + name + "\" must be a text");
            pairs.emplace_back(name, item.get<std::string>());
        }
        return pairs;
    }

private:
    const Json &_config;
    const std::string _path;
};

// Splits the URL into scheme, host, port and target. Without a slash after the host the target is
// "/", and without a port the scheme decides: 443 or 80.
GatewayAddress parseAddress(const std::string &url, const Reader &reader)
{
    GatewayAddress address;
    std::string rest;
    if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        address.https = false;
        rest = url.substr(7);
    } else {
        reader.fail("\"url\" must start with https:// or http://");
    }
    const auto slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    address.target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (authority.find_first_of("{}@") != std::string::npos)
        reader.fail("the host of \"url\" takes no placeholders or user names; put {key} in the path or a header");
    const auto closing = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // A colon inside brackets is part of an IPv6 host. In "[::1]" the last colon stands at 2,
    // before the bracket at 4, so there is no port; in "[::1]:8080" it stands at 5 and starts one.
    const bool hasPort = colon != std::string::npos && (closing == std::string::npos || colon > closing);
    address.host = authority.substr(0, hasPort ? colon : std::string::npos);
    address.port = hasPort ? authority.substr(colon + 1) : (address.https ? "443" : "80");
    // The brackets belong to URL syntax only; name lookup and the certificate check take the bare
    // address.
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']')
        address.host = address.host.substr(1, address.host.size() - 2);
    // The order matters: std::stoi runs only on one to five digits, so it can neither throw nor
    // overflow. The accepted range is 1 to 65535.
    const bool portIsNumber = !address.port.empty() && address.port.size() <= 5 &&
                              std::all_of(address.port.begin(), address.port.end(), ::isdigit) &&
                              std::stoi(address.port) > 0 && std::stoi(address.port) < 65536;
    if (address.host.empty() || !portIsNumber)
        reader.fail("\"url\" has no valid host and port");
    return address;
}

// "equals" may be any JSON value, so it is kept as JSON with its type: the number 1 and the text
// "1" stay different.
GatewaySuccess parseSuccess(const Json &value, const Reader &reader)
{
    if (!value.is_object() || !value.contains("field") || !value["field"].is_string() || !value.contains("equals"))
        reader.fail("\"success\" must be {\"field\": \"a.b\", \"equals\": VALUE}");
    GatewaySuccess success;
    std::string field = value["field"].get<std::string>();
    // Splits at the dots: "result.status" gives "result", then start = 7 and, with no further dot,
    // the remainder "status". The test for an empty name comes before the break, so a trailing dot
    // as in "a." is refused too.
    for (std::size_t start = 0;;) {
        const auto dot = field.find('.', start);
        success.path.push_back(field.substr(start, dot - start));
        if (success.path.back().empty())
            reader.fail("\"success.field\" has an empty name in it");
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    success.equals = value["equals"];
    return success;
}

// Whether any text of the request mentions the key.
bool mentionsKey(const SmsGatewayConfig &config)
{
    // Header and form names are not searched, only their values. The JSON body is searched as
    // serialized text, which finds {key} at any depth. The host needs no look, as parseAddress()
    // refuses braces there.
    constexpr std::string_view kKey = "{key}";
    const auto in = [&](const std::string &text) { return text.find(kKey) != std::string::npos; };
    const auto inPairs = [&](const auto &pairs) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const auto &pair) { return in(pair.second); });
    };
    return in(config.address.target) || inPairs(config.headers) || inPairs(config.form) || in(config.json.dump());
}

// Strips white space at the end only, such as the newline an editor leaves in a key file. The
// control-character test takes unsigned char so that bytes from 0x80 up are not read as negative
// and refused.
std::string trimmedKey(std::string key, const Reader &reader)
{
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    if (key.empty())
        reader.fail("the key is empty");
    // It goes into headers and URLs as it is: a control character there would change the request.
    if (std::any_of(key.begin(), key.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        reader.fail("the key has control characters in it");
    return key;
}

// Fetches the key from the one place the configuration names. With none named it returns an empty
// key, and loadGatewayConfig() decides whether that matters.
std::string readKey(const Reader &reader)
{
    const std::string fromEnv = reader.text("key_env", false);
    const std::string fromFile = reader.text("key_file", false);
    const std::string credential = reader.text("key_credential", false);
    // Counts the sources named; text() gives an empty string for an absent one.
    if (int(!fromEnv.empty()) + int(!fromFile.empty()) + int(!credential.empty()) > 1)
        reader.fail("name one of \"key_env\", \"key_file\" and \"key_credential\"");
    if (!fromEnv.empty()) {
        const char *value = std::getenv(fromEnv.c_str());
        if (!value || !*value)
            reader.fail("the environment variable " + fromEnv + " named by \"key_env\" is not set");
        return trimmedKey(value, reader);
    }
    if (!fromFile.empty())
        return trimmedKey(readFile(fromFile, true, "the key file"), reader);
    if (!credential.empty()) {
        // systemd sets this variable for a service that has credentials. Refusing a slash keeps
        // the name to an entry directly in that folder.
        const char *folder = std::getenv("CREDENTIALS_DIRECTORY");
        if (!folder || !*folder || credential.find('/') != std::string::npos)
            reader.fail("\"key_credential\" needs a credential name and systemd's LoadCredential= for it");
        return trimmedKey(readFile(std::string(folder) + "/" + credential, true, "the key credential"), reader);
    }
    return {};
}

} // namespace

SmsGatewayConfig loadGatewayConfig(const std::string &path)
{
    // With exceptions turned off, bad syntax yields a discarded value, which is not an object, so
    // the check below catches it along with arrays and plain values. Other users may read this
    // file, since it only names where the key is.
    const Json config = Json::parse(readFile(path, false, "the SMS gateway configuration"), nullptr, false);
    const Reader reader(config, path);
    if (!config.is_object())
        reader.fail("not a JSON object");
    // A misspelt optional field, such as "timeout" for "timeout_seconds", stops the load instead
    // of quietly leaving the default in force.
    for (const auto &[field, value] : config.items()) {
        if (!kFields.contains(field))
            reader.fail("unknown field \"" + field + "\"");
    }

    SmsGatewayConfig gateway;
    if (const std::string method = reader.text("method", false); !method.empty()) {
        if (method != "POST" && method != "GET" && method != "PUT")
            reader.fail("\"method\" must be POST, GET or PUT");
        gateway.method = method;
    }
    gateway.url = reader.text("url", true);
    gateway.address = parseAddress(gateway.url, reader);
    gateway.headers = reader.texts("headers");
    // The message has line breaks, which would end a header early.
    for (const auto &[name, value] : gateway.headers) {
        if (value.find("{text}") != std::string::npos)
            reader.fail("{text} cannot go in a header (\"" + name + "\"); put it in the form or the JSON body");
    }
    gateway.form = reader.texts("form");
    // An empty "form" still counts as given, since presence decides and not content. With neither
    // field, bodyKind keeps its default.
    if (const Json *json = reader.find("json")) {
        if (reader.find("form"))
            reader.fail("give either \"form\" or \"json\", not both");
        gateway.json = *json;
        gateway.bodyKind = GatewayBody::Json;
    } else if (reader.find("form")) {
        gateway.bodyKind = GatewayBody::Form;
    }
    if (const Json *success = reader.find("success"))
        gateway.success = parseSuccess(*success, reader);
    // The current values go in as fallbacks, so an absent field leaves the struct's default. A
    // timeout of zero is refused, while a backoff of zero is allowed.
    gateway.timeout = reader.seconds("timeout_seconds", 0.1, 120, gateway.timeout);
    gateway.backoff = reader.seconds("backoff_seconds", 0, 60, gateway.backoff);
    if (const Json *retries = reader.find("retries")) {
        // A number written as 3.0 is refused, because the parser holds it as floating point.
        if (!retries->is_number_integer() || retries->get<int>() < 0 || retries->get<int>() > 10)
            reader.fail("\"retries\" must be a whole number from 0 to 10");
        gateway.retries = retries->get<int>();
    }
    if (const std::string caFile = reader.text("ca_file", false); !caFile.empty())
        gateway.caFile = caFile;
    gateway.key = readKey(reader);
    // Checked one way only: {key} without a key fails, but a key that no text mentions is
    // accepted.
    if (mentionsKey(gateway) && gateway.key.empty())
        reader.fail("{key} is used but no \"key_env\", \"key_file\" or \"key_credential\" says where the key is");
    return gateway;
}

} // namespace nestara::server
