#!/bin/sh
# Fails when tests/glibc_expected.inc is not what make_glibc_expected writes.
#   tests/check_glibc_expected.sh MAKE_GLIBC_EXPECTED COMMITTED_INC
set -e
"$1" >glibc_expected.inc
cmp glibc_expected.inc "$2" || { echo 'remake it: make_glibc_expected >tests/glibc_expected.inc'; exit 1; }
