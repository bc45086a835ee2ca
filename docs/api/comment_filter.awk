# Doxygen input filter: a block of // comment lines right above a declaration becomes its /// documentation, so
# the headers keep their plain comments and the reference still shows them. Blank lines end a block unused.
function flush(doc) {
    for (i = 1; i <= n; i++) {
        line = buf[i]
        if (doc) sub(/\/\//, "///", line)
        print line
    }
    n = 0
}
/^[ \t]*\/\/[^\/]/ || /^[ \t]*\/\/$/ { buf[++n] = $0; next }
/^[ \t]*$/ { flush(0); print; next }
{ flush(n > 0); print }
END { flush(0) }
