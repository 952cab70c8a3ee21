# need_packages WHO PACKAGE...: installs the Debian packages that are
# missing, saying which first, when run as root; otherwise prints the
# command that installs them and fails. Sourced by the project's scripts.
need_packages() {
    local who=$1 missing=() package i386=0
    shift
    for package; do
        [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" = "install ok installed" ] || missing+=("$package")
        case $package in *:i386) i386=1 ;; esac
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local add_arch=""
    if [ $i386 = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        add_arch="dpkg --add-architecture i386 && "
    fi
    if [ "$(id -u)" != 0 ]; then
        echo "$who: missing packages; install them with:" >&2
        echo "  sudo sh -c '${add_arch}apt-get update && apt-get install -y ${missing[*]}'" >&2
        return 1
    fi
    echo "$who: installing ${missing[*]} with apt-get"
    [ -z "$add_arch" ] || dpkg --add-architecture i386
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# need_locale WHO LANGUAGE CHARSET: makes the glibc locale LANGUAGE.CHARSET
# when it is missing, saying so first, when run as root; otherwise prints
# the command that makes it and fails.
need_locale() {
    local who=$1 name=$2.$3
    locale -a 2>/dev/null | grep -qix "$2.$(echo "$3" | tr -d -- - | tr 'A-Z' 'a-z')" && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "$who: missing the locale $name; make it with:" >&2
        echo "  sudo localedef -i $2 -f $3 $name" >&2
        return 1
    fi
    echo "$who: making the locale $name with localedef"
    localedef -i "$2" -f "$3" "$name"
}
