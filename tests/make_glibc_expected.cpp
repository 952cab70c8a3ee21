// Writes the table of reading texts with the double that glibc's strtod
// gives for each, the line that glibc's printf("%lf") makes of it, and
// whether strtod found a number at the text's start. The
// unit tests check both builds against it, so the Windows build is never
// checked against its own C library.
#include <cfloat>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "number_texts.hpp"

namespace {

std::string literal(const std::string &bytes)
{
    std::string out = "\"";
    char escape[8];
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\' || c == '?') {
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

int main()
{
    std::vector<std::string> texts = {
        // Hand-picked: signs, prefixes, the limits of the double, hex and the special values.
        "195.2", "190", "190.000001", "190.0000000000001", "190.00000000000001", "-3e2", "12.5kW", "abc", "-0", "0",
        "00012.50", "1.5e+3", "1.5E-3x", "+5", "+-5", "-+5", "-abc", "--", "N/A", "-.", "-n", "--1", "1e-310", "0x1A",
        "-0X1p4", "+0x10", "-0x", "0x1p-1080", "-INFINITY", "INFINITYx", "-Inf", "-nan", "NaN", "-nan(12)",
        "9007199254740993", "400779E21", "94343e22", "8547181308191972E6", "1e22", "1e23", "123456789.123456789",
        "1e15", "1e300", "-1e300", "1.7976931348623157e308", "-1.7976931348623157e308", "4.9e-324",
        "2.2250738585072014e-308", "-1e-320", "0.1", "2.675", "5e-7", "4.9999999e-7", "2.5e-6", "1.0000005", "1e-6",
        "9.9999995e-7", "1e9", "999999999.9999995", "-999999999.999999", "1:5", "195.2:", "-9:", "9/5",
        "0.00000000000000000000000000000000000000000000000000000000000000000001e68",
        // The whole part at the edges of its groups of three digits.
        "999", "999.5", "1000", "1000.25", "1001", "-999.75", "-1000", "-1000.5", "999999", "999999.75", "1000000",
        "1000000.5", "1000001", "-999999.5", "-1000000", "999999999", "-999999999", "1000000000", "-1000000000.5",
        // One number over four lines, just below the overflow threshold.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "+179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096"
        "330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730"
        "270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497"
        "791.9999999999999999999999999",
        std::string(400, '7'), "-" + std::string(400, '7'), "0." + std::string(400, '7'),
        "9007199254740993" + std::string(380, '0') + "1e-380",
        // Just above half the smallest subnormal.
        "0." + std::string(330, '0') +
            "2470328229206232720882843964341106861825299013071623822127928412503377536351043759326499181808179961"
            "8989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435"
            "9318028499365361525003193704576782492193656236698636584807570015857692699037063119282795585513329278"
            "3433840935197801553124659726357957462276646527282722005637400648549997709659947045402082816622623785"
            "7393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914"
            "4672918403005300575308490487653917113865916462395249126236538818796362393732804238910186723484976682"
            "3508986338858792562830275599565752445550725518931369083625477918694866799496832404970582102851318545"
            "13962138377228261454376934125320985913276672363281255"};
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 2500; ++i)
        texts.push_back(number_texts::number_text(random));
    // Every shape of a meter's reading: a sign or none, up to five digits
    // each side of the point, or no point; ten of each.
    for (const char *sign : {"", "-"})
        for (std::size_t whole = 0; whole <= 5; ++whole)
            for (int decimals = -1; decimals <= 5; ++decimals)
                for (int n = 0; n < 10; ++n)
                    texts.push_back(
                        sign + number_texts::digits(random, whole) +
                        (decimals < 0 ? "" : "." + number_texts::digits(random, static_cast<std::size_t>(decimals))));
    // Any bit pattern, through its exact hex text, for the printing.
    for (int i = 0; i < 300; ++i) {
        char hex[64];
        std::snprintf(hex, sizeof hex, "%a", number_texts::any_finite(random) * (i % 2 != 0 ? -1 : 1));
        texts.push_back(hex);
    }

    std::printf("// Made by make_glibc_expected from glibc's strtod and printf; do not edit.\n");
    for (const std::string &text : texts) {
        char *end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        char printed[400];
        std::snprintf(printed, sizeof printed, "%lf", value);
        std::printf("{%s, 0x%016" PRIx64 "u, %s, %s},\n", literal(text).c_str(), bits, literal(printed).c_str(),
                    end != text.c_str() ? "true" : "false");
    }
    return std::ferror(stdout) != 0 || std::fflush(stdout) != 0 ? EXIT_FAILURE : EXIT_SUCCESS;
}
