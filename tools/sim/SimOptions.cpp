/*
 * Turns the words of the command line into an Options value, or into an error text for the first
 * thing that cannot be used. parseOptions walks the words once: flags are set at once, a name that
 * takesValue knows consumes the next word, and the small readers check the text before it counts.
 * Moves have their own grammar, cut first on ';' and then on '>', '@' and ','. A false result may
 * leave the output partly filled, so it has meaning only after true.
 */
#include "SimOptions.h"

#include <cerrno>
#include <cstdlib>

namespace sim {

namespace {

// A whole decimal number, nothing else around it.
bool readLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    // errno is cleared because strtol sets it only on failure. The test below then covers a number
    // too large for long, a text without digits, where end stays at the start, and leftovers such
    // as the x of "12x". On false, out keeps its value.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

// The bounds fit an int, so the cast cannot change the value. Negative numbers pass: the cell -1,0
// is well formed here, and Session::onBoard refuses it when the move is played.
bool readInt(const std::string& text, int& out) {
    long v = 0;
    if (!readLong(text, v) || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// Gives one piece more than there are separators, empty ones included: "1,,2" gives "1", "" and
// "2", and an empty text gives one empty piece. Doubled or trailing commas are refused through
// this, since no number reads from an empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

bool readLongList(const std::string& text, std::vector<long>& out) {
    out.clear();
    for (const auto& piece : split(text, ',')) {
        long v = 0;
        if (!readLong(piece, v)) return false;
        out.push_back(v);
    }
    return true;
}

bool readCell(const std::string& text, int& column, int& row) {
    const auto parts = split(text, ',');
    return parts.size() == 2 && readInt(parts[0], column) && readInt(parts[1], row);
}

// "B<product>@C,R" or "B<product>".
bool readBoosterMove(const std::string& text, Move& m) {
    m.booster = true;
    const size_t at = text.find('@');
    // In "B6@2,3" the '@' is at 2, so the one character after the B is the product, "6", and "2,3"
    // is the cell. "B@2,3" leaves an empty product, which readLong refuses.
    const size_t length = at == std::string::npos ? std::string::npos : at - 1;
    const std::string product = text.substr(1, length);
    if (!readLong(product, m.product) || m.product <= 0) return false;
    if (at == std::string::npos) return true;
    m.hasCell = true;
    return readCell(text.substr(at + 1), m.fromColumn, m.fromRow);
}

// The options followed by a value.
bool takesValue(const std::string& name) {
    static const char* const kNames[] = {
        "--level",    "--level-id",    "--max-level", "--mode", "--paliers",
        "--max-lose", "--nb-win-lose", "--products",  "--seed", "--moves",
        "--scores",   "--assets",      "--out",
    };
    for (const char* known : kNames) {
        if (name == known) return true;
    }
    return false;
}

}  // namespace

const char* usage() {
    return "usage: morselmaw-sim play --level FILE.xml [--level-id N] [--max-level N]\n"
           "         [--mode 1|2|3|4]\n"
           "         [--paliers T1,T2,T3]\n"
           "         [--max-lose N] [--nb-win-lose N] [--products ID,ID] [--seed S]\n"
           "         [--moves \"C,R>C,R;B<product>@C,R;B6;BUY\"] [--json] [--scores WORLD.xml]\n"
           "         [--assets DIR] [--trace] [--verbose]\n"
           "       morselmaw-sim shot --level FILE.xml --out PICTURE.png [--assets DIR]\n"
           "         [--only-background] [--seed S] [--products ID,ID] [--moves ...]\n";
}

bool parseMoves(const std::string& text, std::vector<Move>& out, std::string& error) {
    out.clear();
    if (text.empty()) return true;
    for (const auto& item : split(text, ';')) {
        Move m;
        // Tested before the boosters, as it begins with B too and would be read as the product
        // "UY".
        if (item == "BUY") {
            m.buy = true;
            out.push_back(m);
            continue;
        }
        if (!item.empty() && item[0] == 'B') {
            if (!readBoosterMove(item, m)) {
                error = "malformed booster use \"" + item +
                        "\" (expected B<product>@C,R or B<product>)";
                return false;
            }
            out.push_back(m);
            continue;
        }
        // An empty item, as after the last ';' of "0,0>1,0;", gives a single piece and is refused.
        // Whether the two cells are neighbours is not checked.
        const auto ends = split(item, '>');
        if (ends.size() != 2 || !readCell(ends[0], m.fromColumn, m.fromRow) ||
            !readCell(ends[1], m.toColumn, m.toRow)) {
            error = "malformed move \"" + item + "\" (expected C,R>C,R)";
            return false;
        }
        out.push_back(m);
    }
    return true;
}

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    if (args.empty()) {
        error = "no command";
        return false;
    }
    out.command = args[0];
    if (out.command != "play" && out.command != "shot") {
        error = "unknown command \"" + out.command + "\"";
        return false;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--json") {
            out.json = true;
            continue;
        }
        if (name == "--trace") {
            out.trace = true;
            continue;
        }
        if (name == "--verbose") {
            out.verbose = true;
            continue;
        }
        if (name == "--only-background") {
            out.backgroundOnly = true;
            continue;
        }
        if (!takesValue(name)) {
            error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        bool ok = true;
        if (name == "--level") {
            out.levelFile = value;
        } else if (name == "--max-level") {
            ok = readLong(value, out.maxLevel) && out.maxLevel >= 1;
        } else if (name == "--level-id") {
            ok = readLong(value, out.levelId) && out.levelId >= 1;
        } else if (name == "--mode") {
            ok = readLong(value, out.gameMode) && out.gameMode >= 1 && out.gameMode <= 4;
        } else if (name == "--paliers") {
            ok = readLongList(value, out.paliers) && out.paliers.size() == 3;
        } else if (name == "--max-lose") {
            ok = readLong(value, out.maxLose);
        } else if (name == "--nb-win-lose") {
            ok = readLong(value, out.nbWinLose);
        } else if (name == "--products") {
            // An empty value means no products; readLongList would refuse its one empty piece.
            ok = value.empty() || readLongList(value, out.products);
        } else if (name == "--seed") {
            ok = readLong(value, out.seed);
            // Keeps "--seed 0" apart from no seed at all, as seed is 0 in both.
            out.seeded = ok;
        } else if (name == "--moves") {
            if (!parseMoves(value, out.moves, error)) return false;
        } else if (name == "--scores") {
            out.scoresFile = value;
        } else if (name == "--assets") {
            out.assetsDir = value;
        } else if (name == "--out") {
            out.outFile = value;
        } else {
            // Reached only by a name listed in takesValue that has no branch here, so a new option
            // with a value needs both.
            error = "unknown option " + name;
            return false;
        }
        if (!ok) {
            error = "bad value \"" + value + "\" for " + name;
            return false;
        }
    }
    if (out.levelFile.empty()) {
        error = "no --level file";
        return false;
    }
    if (out.command == "shot" && out.outFile.empty()) {
        error = "no --out picture";
        return false;
    }
    return true;
}

}  // namespace sim
