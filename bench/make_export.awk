# Writes a deterministic GBK export of `rows` rows, CR LF line ends:
#   2021-06-01 00:00:15,195.23,kW,A,有功功率
# Two rows in three are active power, the others reactive power.
BEGIN {
    active = "\323\320\271\246\271\246\302\312"   # 有功功率
    reactive = "\316\336\271\246\271\246\302\312" # 无功功率
    printf "time,value,unit,phase,quantity\r\n"
    for (i = 0; i < rows; i++) {
        s = int(i / 3) * 15
        day = 1 + int(s / 86400) % 28
        month = 1 + int(s / (86400 * 28)) % 12
        if (i % 3 == 2)
            printf "2021-%02d-%02d %02d:%02d:%02d,%d.%02d,kvar,A,%s\r\n", month, day, int(s / 3600) % 24, int(s / 60) % 60, s % 60, 20 + i % 40, (i * 37) % 100, reactive
        else
            printf "2021-%02d-%02d %02d:%02d:%02d,%d.%02d,kW,A,%s\r\n", month, day, int(s / 3600) % 24, int(s / 60) % 60, s % 60, 150 + (i * 7) % 80, (i * 13) % 100, active
    }
}
