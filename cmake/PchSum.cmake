# Writes the checksum of a precompiled header (IN) to OUT, by way of a
# temporary file, so an interrupted build never leaves a partial checksum
# that a later compile could be keyed on.
file(SHA256 "${IN}" sum)
file(WRITE "${OUT}.tmp" "${sum}\n")
file(RENAME "${OUT}.tmp" "${OUT}")
