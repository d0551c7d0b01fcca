#include "input/KeyNames.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr std::string_view kUnnamed = "???";

// DirectInput scan codes (DIK_ values) that have a name.
constexpr NamedKey kNamedKeys[] = {
    {0x01, "ESC"},       {0x02, "1"},          {0x03, "2"},         {0x04, "3"},         {0x05, "4"},
    {0x06, "5"},         {0x07, "6"},          {0x08, "7"},         {0x09, "8"},         {0x0A, "9"},
    {0x0B, "0"},         {0x0C, "-"},          {0x0D, "="},         {0x0E, "BACKSPACE"}, {0x0F, "TAB"},
    {0x10, "Q"},         {0x11, "W"},          {0x12, "E"},         {0x13, "R"},         {0x14, "T"},
    {0x15, "Y"},         {0x16, "U"},          {0x17, "I"},         {0x18, "O"},         {0x19, "P"},
    {0x1A, "["},         {0x1B, "]"},          {0x1C, "ENTER"},     {0x1D, "LCTRL"},     {0x1E, "A"},
    {0x1F, "S"},         {0x20, "D"},          {0x21, "F"},         {0x22, "G"},         {0x23, "H"},
    {0x24, "J"},         {0x25, "K"},          {0x26, "L"},         {0x27, ";"},         {0x28, "'"},
    {0x29, "`"},         {0x2A, "LSHIFT"},     {0x2B, "\\"},        {0x2C, "Z"},         {0x2D, "X"},
    {0x2E, "C"},         {0x2F, "V"},          {0x30, "B"},         {0x31, "N"},         {0x32, "M"},
    {0x33, ","},         {0x34, "."},          {0x35, "/"},         {0x36, "RSHIFT"},    {0x37, "NUM*"},
    {0x38, "LALT"},      {0x39, "SPACE"},      {0x3A, "CAPS"},      {0x3B, "F1"},        {0x3C, "F2"},
    {0x3D, "F3"},        {0x3E, "F4"},         {0x3F, "F5"},        {0x40, "F6"},        {0x41, "F7"},
    {0x42, "F8"},        {0x43, "F9"},         {0x44, "F10"},       {0x45, "NUM"},       {0x46, "SCROLL"},
    {0x47, "NUM7"},      {0x48, "NUM8"},       {0x49, "NUM9"},      {0x4A, "NUM-"},      {0x4B, "NUM4"},
    {0x4C, "NUM5"},      {0x4D, "NUM6"},       {0x4E, "NUM+"},      {0x4F, "NUM1"},      {0x50, "NUM2"},
    {0x51, "NUM3"},      {0x52, "NUM0"},       {0x53, "NUM."},      {0x57, "F11"},       {0x58, "F12"},
    {0x90, "PREVTRK"},   {0x99, "NEXTTRK"},    {0x9C, "NUMENTER"},  {0x9D, "RCTRL"},     {0xA0, "MUTE"},
    {0xA1, "CALCULATOR"}, {0xA2, "PLAYPAUSE"}, {0xA4, "MEDIASTOP"}, {0xAE, "VOLUME-"},   {0xB0, "VOLUME+"},
    {0xB2, "WEBHOME"},   {0xB5, "NUM/"},       {0xB7, "SYSRQ"},     {0xB8, "RALT"},      {0xC5, "PAUSE"},
    {0xC7, "HOME"},      {0xC8, "UP"},         {0xC9, "PGUP"},      {0xCB, "LEFT"},      {0xCD, "RIGHT"},
    {0xCF, "END"},       {0xD0, "DOWN"},       {0xD1, "PGDN"},      {0xD2, "INS"},       {0xD3, "DEL"},
    {0xDB, "LWIN"},      {0xDC, "RWIN"},       {0xDD, "APP"},       {0xDE, "POWER"},     {0xDF, "SLEEP"},
    {0xE3, "WAKE"},      {0xE5, "WEBSEARCH"},  {0xE6, "WEBFAVOR"},  {0xE7, "WEBREFR"},   {0xE8, "WEBSTOP"},
    {0xE9, "WEBFW"},     {0xEA, "WEBBACK"},    {0xEB, "MYCOMP"},    {0xEC, "MAIL"},      {0xED, "MEDIASEL"},
    // The game controller's keys: bit i of its state is key kPadKeyFirst + i (GamePads.h).
    {0x100, "PAD_UP"},   {0x101, "PAD_DOWN"},  {0x102, "PAD_LEFT"}, {0x103, "PAD_RIGHT"}, {0x104, "PAD_START"},
    {0x105, "PAD_BACK"}, {0x106, "PAD_LS"},    {0x107, "PAD_RS"},   {0x108, "PAD_LB"},    {0x109, "PAD_RB"},
    {0x10A, "PAD_LT"},   {0x10B, "PAD_RT"},    {0x10C, "PAD_A"},    {0x10D, "PAD_B"},     {0x10E, "PAD_X"},
    {0x10F, "PAD_Y"},
};
static_assert(std::size(kNamedKeys) == 125 + kPadKeyCount);

constexpr size_t kKeyCount = std::size(kNamedKeys);

// The table above is only read while compiling: the program carries the names
// as one text, with each key's code and where its name starts. A table of
// (code, pointer, length) would take twice the room, and a relocation per
// name (some 3 KB of the i686 runtime).
struct PackedNames {
    std::array<KeyCode, kKeyCount> codes{};
    std::array<uint16_t, kKeyCount + 1> starts{}; // name i is text[starts[i], starts[i + 1])
    std::array<char, [] {
        size_t size = 0;
        for (const NamedKey& key : kNamedKeys) {
            size += key.name.size();
        }
        return size;
    }()> text{};
};

constexpr PackedNames pack() {
    PackedNames packed;
    uint16_t at = 0;
    for (size_t i = 0; i < kKeyCount; ++i) {
        packed.codes[i] = kNamedKeys[i].code;
        packed.starts[i] = at;
        for (const char c : kNamedKeys[i].name) {
            packed.text[at++] = c;
        }
    }
    packed.starts[kKeyCount] = at;
    return packed;
}

constexpr PackedNames kPacked = pack();

constexpr bool inCodeOrder() {
    for (size_t i = 1; i < kKeyCount; ++i) {
        if (kPacked.codes[i - 1] >= kPacked.codes[i]) {
            return false;
        }
    }
    return true;
}
static_assert(inCodeOrder());

} // namespace

NamedKey NamedKeys::Iterator::operator*() const {
    return NamedKey{kPacked.codes[index_],
                    std::string_view(kPacked.text.data() + kPacked.starts[index_],
                                     kPacked.starts[index_ + 1] - kPacked.starts[index_])};
}

NamedKeys::Iterator NamedKeys::end() const {
    return Iterator(kKeyCount);
}

std::string_view keyName(KeyCode code) {
    const auto found = std::lower_bound(kPacked.codes.begin(), kPacked.codes.end(), code);
    if (found == kPacked.codes.end() || *found != code) {
        return kUnnamed;
    }
    return (*NamedKeys::Iterator(static_cast<size_t>(found - kPacked.codes.begin()))).name;
}

std::optional<KeyCode> keyCode(std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto [code, known] : namedKeys()) {
        if (std::ranges::equal(known, name, [&](char a, char b) { return lower(a) == lower(b); })) {
            return code;
        }
    }
    return std::nullopt;
}

NamedKeys namedKeys() {
    return {};
}

std::string bindingText(const HotkeyBinding& binding) {
    // A binding holds seven keys at most: a larger count must not read past them.
    const int count = std::min<int>(binding.count, HotkeyBinding::kMaxKeys);
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += keyName(binding.keys[i]);
        text += ' ';
    }
    return text;
}
