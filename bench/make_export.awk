# Writes a deterministic GBK export of `rows` rows in the row shape `shape`
# (default bench), each a shape that meter software writes:
#   bench         2021-06-01 00:00:15,195.23,kW,A,有功功率              CR LF
#   milliseconds  2021-06-01 00:00:15.123,195.23,kW,A,有功功率
#   7-columns     ...,kW,A,有功功率,正常,M01
#   12-columns    ...,有功功率,正常,M0001,站点01,1号变压器,10kV,额定
#   ms-12-columns milliseconds and 12 columns
#   lf-tab        LF line ends, a tab between date and time
#   widths        readings 0, 12, -3.5, 1195.237, 99999.9 in turn
#   odd-rows      one row in 50 with 4 items, an empty unit or 6 items
#   long-names    the other quantities named A相无功功率, 总无功功率(kvar)
#   one-width     12 columns, every field of one width, every row 80 bytes:
#                 ...,020.37,kvar,A,无功功率,正常,M03,站点01,1号变压器,10kV,额定
#                 (kW padded with a full-width space, GBK A1 A1)
# Two rows in three are active power, the others reactive power.
# The header line is the shape's English column names unless given:
#   header=TEXT       that text (awk's escapes, such as \312\261, give GBK
#                     bytes); header=gbk the names in GBK: 时间,数值,单位,相,名称...
#   header_bytes=N    the header cut, or padded with commas, to N bytes
# The header must hold no blank: the program skips one token, screen.awk
# one line.
BEGIN {
    if (shape == "")
        shape = "bench"
    known = " bench milliseconds 7-columns 12-columns ms-12-columns lf-tab widths odd-rows long-names one-width "
    if (index(known, " " shape " ") == 0) {
        print "make_export.awk: no such shape: " shape > "/dev/stderr"
        exit 2
    }
    active = "\323\320\271\246\271\246\302\312"   # 有功功率
    reactive = "\316\336\271\246\271\246\302\312" # 无功功率
    normal = "\325\375\263\243"                   # 正常
    site = "\325\276\265\343\060\061"             # 站点01
    transformer = "\061\272\305\261\344\321\271\306\367" # 1号变压器
    rated = "\266\356\266\250"                    # 额定
    phase_reactive = "\101\317\340\316\336\271\246\271\246\302\312" # A相无功功率
    total_reactive = "\327\334\316\336\271\246\271\246\302\312(kvar)" # 总无功功率(kvar)
    wide_space = "\241\241"                       # 　, no blank to either reader
    split("0 12 -3.5 1195.237 99999.9", widths, " ")
    columns = shape ~ /12-columns/ || shape == "one-width" ? 12 : shape == "7-columns" ? 7 : 5

    eol = shape == "lf-tab" ? "\n" : "\r\n"
    between = shape == "lf-tab" ? "\t" : " "
    if (header == "gbk") {
        # 时间,数值,单位,相,名称 and 状态,表号 and 站点,变压器,电压,额定
        header = "\312\261\274\344,\312\375\326\265,\265\245\316\273,\317\340,\303\373\263\306"
        if (columns >= 7)
            header = header ",\327\264\314\254,\261\355\272\305"
        if (columns == 12)
            header = header ",\325\276\265\343,\261\344\321\271\306\367,\265\347\321\271,\266\356\266\250"
    } else if (header == "") {
        header = "time,value,unit,phase,quantity"
        if (columns == 12)
            header = header ",status,meter,site,transformer,voltage,rating"
        else if (columns == 7)
            header = header ",status,meter"
    }
    if (header_bytes != "") {
        if (header_bytes !~ /^[0-9]+$/ || header_bytes + 0 < 1) {
            print "make_export.awk: header_bytes must be 1 or more" > "/dev/stderr"
            exit 2
        }
        header = substr(header, 1, header_bytes)
        while (length(header) < header_bytes + 0)
            header = header ","
    }
    if (header ~ /[ \t\n\v\f\r]/) {
        print "make_export.awk: the header must hold no blank" > "/dev/stderr"
        exit 2
    }
    printf "%s%s", header, eol
    for (i = 0; i < rows; i++) {
        s = int(i / 3) * 15
        day = 1 + int(s / 86400) % 28
        month = 1 + int(s / (86400 * 28)) % 12
        time = sprintf("2021-%02d-%02d%s%02d:%02d:%02d", month, day, between, int(s / 3600) % 24, int(s / 60) % 60, s % 60)
        if (shape ~ /^ms/ || shape == "milliseconds")
            time = time sprintf(".%03d", (i * 337) % 1000)
        if (i % 3 == 2) {
            value = sprintf(shape == "one-width" ? "%03d.%02d" : "%d.%02d", 20 + i % 40, (i * 37) % 100)
            unit = "kvar"
            name = shape != "long-names" ? reactive : i % 2 ? phase_reactive : total_reactive
        } else {
            value = sprintf("%d.%02d", 150 + (i * 7) % 80, (i * 13) % 100)
            unit = shape == "one-width" ? "kW" wide_space : "kW"
            name = active
        }
        if (shape == "widths")
            value = widths[1 + i % 5]
        list = value "," unit ",A," name
        if (shape == "7-columns")
            list = list "," normal ",M01"
        else if (shape ~ /12-columns/)
            list = list sprintf(",%s,M%04d,%s,%s,10kV,%s", normal, 1 + i % 8, site, transformer, rated)
        else if (shape == "one-width")
            list = list sprintf(",%s,M%02d,%s,%s,10kV,%s", normal, 1 + i % 8, site, transformer, rated)
        if (shape == "odd-rows" && i % 50 == 49) {
            odd = int(i / 50) % 3
            if (odd == 0)
                list = value "," unit "," name
            else if (odd == 1)
                list = value ",,A," name
            else
                list = list "," normal
        }
        printf "%s,%s%s", time, list, eol
    }
}
