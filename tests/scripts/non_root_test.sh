#!/bin/bash
# The dependency installer and the package test as a user who is not root:
#   non_root_test.sh REPOSITORY
# Without sudo, install-deps names the apt-get command to run as root and installs nothing,
# and package-test skips (status 77) with one line saying why; with sudo, install-deps goes
# through it, and package-test says so before it starts. Run as root, the scripts are run
# as nobody; sudo and dpkg-query are stand-ins on a private PATH, so nothing is installed.
set -uo pipefail

repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0

# The scripts are run from a copy the other user can read: the checkout itself may lie
# below a folder only its owner may enter (mktemp -d makes such folders).
mkdir "$work/repo"
cp -r "$repo/scripts" "$work/repo/"
chmod -R a+rX "$work/repo"
repo=$work/repo

bad() {
    echo "FAIL: $case_name: $*"
    echo "  status $status; output:"
    sed 's/^/    /' "$work/output"
    failures=$((failures + 1))
}

# A PATH with the few tools the scripts' first steps use, and no sudo.
mkdir "$work/bin" "$work/bin-sudo"
for tool in bash grep mktemp dirname id rm cat env sed; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# Every package is missing.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/bash
exit 1
STUB
# sudo that records what it was asked and refuses to validate (-v), as a user without the
# right to use it would see it.
cat >"$work/bin-sudo/sudo" <<STUB
#!/bin/bash
echo "\$*" >>"$work/sudo-calls"
[[ \$1 == -v ]] && exit 1
exit 0
STUB
chmod 755 "$work/bin/dpkg-query" "$work/bin-sudo/sudo"
touch "$work/sudo-calls" && chmod 666 "$work/sudo-calls"

# as_user PATH COMMAND...: runs COMMAND as a user who is not root.
as_user() {
    local path=$1
    shift
    if ((EUID == 0)); then
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            "$(command -v env)" -i PATH="$path" HOME=/ "$@"
    else
        env -i PATH="$path" HOME="$work" "$@"
    fi
}

case_name='install-deps without root and without sudo'
as_user "$work/bin" bash "$repo/scripts/install-deps" test >"$work/output" 2>&1
status=$?
{ [[ $status == 1 ]] &&
  grep -qF 'apt-get update && apt-get install -y --no-install-recommends cmake g++' "$work/output" &&
  grep -q 'libgtest-dev.*devscripts' "$work/output" && ! grep -q 'Installing missing' "$work/output"; } ||
    bad "expected the apt-get command line to run as root, and status 1"

case_name='install-deps through sudo'
: >"$work/sudo-calls"
as_user "$work/bin:$work/bin-sudo" bash "$repo/scripts/install-deps" run >"$work/output" 2>&1
status=$?
{ [[ $status == 0 ]] && grep -q '(through sudo)' "$work/output" &&
  grep -qE '^apt-get install -y -qq --no-install-recommends cmake .*fonts-arphic-uming( |$)' "$work/sudo-calls"; } ||
    bad "expected apt-get through sudo; sudo was asked: $(cat "$work/sudo-calls")"

case_name='package-test without root and without sudo'
as_user "$work/bin" bash "$repo/scripts/package-test" >"$work/output" 2>&1
status=$?
{ [[ $status == 77 ]] && [[ $(tail -n 1 "$work/output") == "SKIP: package-test: "*"needs root, and sudo is not installed" ]]; } ||
    bad "expected the SKIP line and status 77"

case_name='package-test with a sudo that refuses'
: >"$work/sudo-calls"
as_user "$work/bin:$work/bin-sudo" bash "$repo/scripts/package-test" >"$work/output" 2>&1
status=$?
{ [[ $status == 1 ]] && [[ $(head -n 1 "$work/output") == "note: not running as root: installing"*"go through sudo" ]] &&
  [[ $(tail -n 1 "$work/output") == "FAIL: package-test: sudo refused"* ]] &&
  [[ $(cat "$work/sudo-calls") == "-v" ]]; } ||
    bad "expected the sudo note first, then the refusal, and nothing else asked of sudo"

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all non-root cases passed"
