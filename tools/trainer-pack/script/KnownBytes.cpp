#include "trainer-pack/script/KnownBytes.h"

KnownBytes::Place KnownBytes::placeOf(const AddressExpression& at) {
    Place place;
    AddressExpression rest;
    for (const AddressTerm& t : at.terms) {
        if (t.kind == AddressTerm::Kind::Number) {
            place.offset += t.negative ? ~t.number + 1 : t.number;
        } else {
            rest.terms.push_back(t);
        }
    }
    place.base = formatAddressExpression(rest);
    return place;
}

void KnownBytes::put(const Place& place, uint64_t offset, uint8_t byte) {
    const auto [it, added] = bytes_[place.base].try_emplace(place.offset + offset, byte);
    if (!added && it->second != byte) {
        disagreements_[place.base][place.offset + offset] = true;
    }
}

void KnownBytes::add(const AddressExpression& at, const std::vector<uint8_t>& bytes) {
    const Place place = placeOf(at);
    for (size_t i = 0; i < bytes.size(); ++i) {
        put(place, i, bytes[i]);
    }
}

void KnownBytes::add(const AddressExpression& at, const BytePattern& pattern) {
    const Place place = placeOf(at);
    for (size_t i = 0; i < pattern.bytes.size() && i < pattern.fixed.size(); ++i) {
        if (pattern.fixed[i] != 0) {
            put(place, i, pattern.bytes[i]);
        }
    }
}

void KnownBytes::addTentative(const AddressExpression& at, const std::vector<uint8_t>& bytes) {
    const Place place = placeOf(at);
    auto& known = bytes_[place.base];
    for (size_t i = 0; i < bytes.size(); ++i) {
        known.try_emplace(place.offset + i, bytes[i]);
    }
}

bool KnownBytes::disagree(const AddressExpression& at, size_t length) const {
    const Place place = placeOf(at);
    const auto found = disagreements_.find(place.base);
    if (found == disagreements_.end()) {
        return false;
    }
    const auto first = found->second.lower_bound(place.offset);
    return first != found->second.end() && first->first - place.offset < length;
}

void KnownBytes::addPattern(const AddressExpression& scan) {
    if (scan.terms.size() == 1 && scan.terms[0].kind == AddressTerm::Kind::Pattern) {
        add(scan, scan.terms[0].pattern);
    }
}

std::optional<std::vector<uint8_t>> KnownBytes::get(const AddressExpression& at, size_t length) const {
    std::vector<uint8_t> bytes = from(at, length);
    if (bytes.size() != length) {
        return std::nullopt;
    }
    return bytes;
}

std::vector<uint8_t> KnownBytes::from(const AddressExpression& at, size_t most) const {
    const Place place = placeOf(at);
    std::vector<uint8_t> bytes;
    const auto known = bytes_.find(place.base);
    if (known == bytes_.end()) {
        return bytes;
    }
    for (size_t i = 0; i < most; ++i) {
        const auto it = known->second.find(place.offset + i);
        if (it == known->second.end()) {
            break;
        }
        bytes.push_back(it->second);
    }
    return bytes;
}
