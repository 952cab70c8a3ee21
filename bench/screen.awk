# The same screening as a line-based awk program: the readings of the
# active-power rows, then a flag per reading. Each line after the header is
# one row, its second field the list; empty items are not counted.
BEGIN { name = "\323\320\271\246\271\246\302\312"; n = 0 }
NR > 1 {
    list = $2
    sub(/\r$/, "", list)
    gsub(/,,+/, ",", list)
    sub(/^,/, "", list)
    split(list, item, ",")
    if (item[5] == name) {
        printf "%f\n", item[2]
        flag[n++] = item[2] + 0 > 190
    }
}
END { for (i = 0; i < n; i++) printf "%d \n", flag[i] }
