# Prints the name of every function the C interface header declares, one a line, sorted.
header_functions() {
    sed -n 's/^TOLVANE_API[^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$1" | sort
}
