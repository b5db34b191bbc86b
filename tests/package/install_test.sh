#!/usr/bin/env bash
# Unpacks both Debian packages into a throwaway root, validates what desktops read from them and
# starts the installed programs: the service answers, the client comes up against it.
# usage: install_test.sh PACKAGE_DIR
set -euo pipefail
packages=$1
root=$(mktemp -d)
server_pid=
client_pid=
cleanup() {
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

app_deb=$(ls "$packages"/nestara_*.deb 2>/dev/null | head -n1)
server_deb=$(ls "$packages"/nestara-server_*.deb 2>/dev/null | head -n1)
[ -f "$app_deb" ] || fail "no nestara_*.deb in $packages"
[ -f "$server_deb" ] || fail "no nestara-server_*.deb in $packages"
app_info=$(dpkg-deb --info "$app_deb")
server_info=$(dpkg-deb --info "$server_deb")
grep -q "Package: nestara$" <<<"$app_info" || fail "the client package is not named nestara"
grep -q "postinst" <<<"$server_info" || fail "the service package creates no user"
dpkg -x "$app_deb" "$root"
dpkg -x "$server_deb" "$root"

usr=$root/usr
for f in bin/nestara bin/nestara-server share/applications/ir.nestara.Nestara.desktop \
         share/metainfo/ir.nestara.Nestara.metainfo.xml lib/sysusers.d/nestara-server.conf \
         lib/systemd/system/nestara-server@.service; do
    [ -e "$usr/$f" ] || fail "missing /usr/$f"
done
for size in 16 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x${size}/apps/ir.nestara.Nestara.png
    [ -f "$icon" ] || fail "missing icon ${size}x${size}"
done
grep -q "^Name\[fa\]=نستارا$" "$usr/share/applications/ir.nestara.Nestara.desktop" || fail "no Persian name"
unit=$usr/lib/systemd/system/nestara-server@.service
grep -q "^ExecStart=/usr/bin/nestara-server " "$unit" || fail "the unit does not start the packaged binary"
grep -q "^Environment=NESTARA_DB_URL=/var/lib/nestara/" "$unit" || fail "the unit does not keep its database in /var/lib/nestara"
grep -q "^u nestara " "$usr/lib/sysusers.d/nestara-server.conf" || fail "no system user"
grep -q -- "--sign-in-code sms --sms-gateway /etc/nestara/sms-gateway.json" "$unit" ||
    fail "the unit does not send sign-in codes by SMS"
grep -q "^LoadCredential=sms-gateway-key:/etc/nestara/sms-gateway.key$" "$unit" || fail "the unit gets no gateway key"
for shape in form json; do
    [ -f "$usr/share/doc/nestara-server/examples/sms-gateway.$shape.example.json" ] ||
        fail "missing the $shape gateway example"
done

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$usr/share/applications/ir.nestara.Nestara.desktop"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$usr/share/metainfo/ir.nestara.Nestara.metainfo.xml"
fi

# The client finds its private library inside the installed tree, not in the build.
libraries=$(ldd "$usr/bin/nestara")
grep -q "$root/usr/.*lib/nestara/libnestara_app.so" <<<"$libraries" ||
    fail "the installed client does not load its own library: $(grep nestara_app <<<"$libraries")"

# The installed service on a free port with a database of its own.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$root/var/lib/nestara"
# On loopback the code is printed on the service's standard output, apart from its log.
"$usr/bin/nestara-server" --listen "127.0.0.1:$port" --db "$root/var/lib/nestara/nestara.db" \
    >"$root/server.out" 2>"$root/server.log" &
server_pid=$!
base=http://127.0.0.1:$port/api/v1
for _ in $(seq 50); do
    curl -s -o /dev/null --max-time 1 "$base/cities" && break
    kill -0 "$server_pid" 2>/dev/null || fail "the service stopped: $(cat "$root/server.log")"
    sleep 0.2
done
python3 - "$base" "$root/server.out" <<'PY' || fail "the installed service does not sign in and serve the cities"
import json, re, sys, time, urllib.request
base, out = sys.argv[1], sys.argv[2]
def post(path, body):
    request = urllib.request.Request(base + path, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    return urllib.request.urlopen(request, timeout=5)
assert post("/auth/login", {"phone": "09120000000"}).status == 202
for _ in range(50):
    found = re.search(r"sign-in code for 0912\*{5}00: (\d{6})", open(out).read())
    if found:
        break
    time.sleep(0.1)
token = json.load(post("/auth/verify", {"phone": "09120000000", "code": found.group(1)}))["access_token"]
cities = urllib.request.Request(base + "/cities", headers={"Authorization": "Bearer " + token})
listed = json.load(urllib.request.urlopen(cities, timeout=5))
assert isinstance(listed, list) and listed, listed
PY

# The installed client, offscreen, against it: still running after a few seconds.
home=$root/home
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home \
    QT_QPA_PLATFORM=offscreen NESTARA_API_BASE_URL=$base "$usr/bin/nestara" >"$root/client.log" 2>&1 &
client_pid=$!
sleep 3
kill -0 "$client_pid" 2>/dev/null || fail "the installed client exited: $(cat "$root/client.log")"
echo "both packages install and start"
