#pragma once

// The translator's state while it reads a script, shared by the files that
// read its lines (TranslatorLines.cpp) and make what comes out of them
// (TranslatorOutput.cpp); ScriptTranslator.cpp runs the two.

#include "trainer-pack/script/KnownBytes.h"
#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/script/ScriptStatements.h"
#include "trainer-pack/script/ScriptText.h"
#include "trainer-pack/script/ScriptTranslator.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace script_translation {

using Names = std::map<std::string, std::string>; // lower-case name -> spelling

struct Failure {
    std::string why;
};

[[noreturn]] inline void fail(std::string why) { throw Failure{std::move(why)}; }

inline std::string atLine(size_t line) { return "line " + std::to_string(line); }

// What goes at one place: labels and statements, in order.
struct Item {
    bool label = false;
    std::string text; // the label's spelling, or the statement
    size_t line = 0;
};

struct Allocation {
    std::string name;
    uint64_t sizeBytes = 0;
    size_t line = 0;
    bool placed = false;
    std::vector<Item> items;
};

struct SiteCode {
    std::string placeText;
    AddressExpression address;
    size_t line = 0;
    std::vector<Item> items;
};

// Commands that change nothing a trainer carries: it allocates and frees the
// cave itself, and makes its own protection changes.
inline constexpr std::string_view kIgnored[] = {"unregistersymbol", "dealloc", "fullaccess"};

class Translator {
public:
    explicit Translator(const ScriptContext& context) : context_(context) {}

    TranslatedScript run(const ScriptSections& sections);

private:
    // -- the lines --------------------------------------------------------

    // [32-bit] ... [/32-bit] and [64-bit] ... [/64-bit] hold lines for one architecture only.
    bool forThisArchitecture(const ScriptLine& line);
    // The line with the names that define( )s give put in, up to eight rounds deep.
    std::string defined(const ScriptLine& line);
    void enableLine(const ScriptLine& line);
    void enableCommand(const ScriptCommand& c, size_t line);
    void scan(const std::string& name, std::string module, const std::string& bytes, size_t line);
    void allocate(const std::string& name, const std::string& size, bool global, size_t line);
    void enablePlace(const std::string& placeText, size_t line);

    // A name the script declares as a label, or any other name that is no place it knows.
    bool isLabel(const std::string& name) const;
    void statement(const std::string& text, size_t line);
    void disableLine(const ScriptLine& line);
    void endRestore();

    // -- places -----------------------------------------------------------

    std::optional<AddressExpression> placeOrNone(const std::string& text) const;
    AddressExpression place(const std::string& text, size_t line) const;
    Allocation* allocationOf(const std::string& lower);

    // -- what comes out ---------------------------------------------------

    void classifyRegistered(TranslatedScript& out);
    StatementContext statementContext(bool cave);
    std::optional<std::string> nameOf(std::string_view lower);
    std::string unknownName(const std::string& word) const;
    void patches(TranslatedScript& out);
    void injection(TranslatedScript& out);
    std::optional<ScriptSite> injectionSite(const SiteCode& site, const std::string& returnName);
    std::vector<uint8_t> original(const SiteCode& site, size_t length) const;
    void cave(TranslatedScript& out);

    const ScriptContext& context_;
    Names defines_;
    std::map<std::string, AddressExpression> scans_; // by lower-case name
    Names scanNames_;
    std::vector<Allocation> allocations_;
    Names declared_;   // label( )
    Names placed_;     // labels placed
    Names registered_; // registersymbol( ), globalalloc( )
    Names returns_;    // the sites' return points
    Names slots_;
    Names foreignUsed_;
    std::set<std::string> sharedGlobals_;
    std::vector<SiteCode> sites_;
    // Where the lines go now: an allocation or a site, by index (the lists grow as the script goes on).
    struct Where {
        bool site = false;
        size_t index = 0;
    };
    std::optional<Where> current_;
    std::vector<Item>& currentItems() {
        return current_->site ? sites_[current_->index].items : allocations_[current_->index].items;
    }
    std::vector<std::pair<AddressExpression, BytePattern>> asserted_;
    KnownBytes known_;
    bool skipping_ = false; // inside the lines of the other architecture
    bool restoring_ = false;
    bool restoreGood_ = true;
    bool restoreAssembled_ = false; // the bytes written back are instructions we assembled, not db
    std::vector<std::pair<AddressExpression, std::vector<uint8_t>>> assembledRestores_;
    AddressExpression restoreAt_;
    std::vector<uint8_t> restoreBytes_;
    mutable std::string lastPlaceProblem_;
};

} // namespace script_translation
