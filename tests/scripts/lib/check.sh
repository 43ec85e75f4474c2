# Sourced by the script tests: check DESCRIPTION EXPECTED ACTUAL prints a
# FAIL line and sets fail=1 where the two differ.
check() {  # description, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected [$2], got [$3]"
    fail=1
  fi
}
