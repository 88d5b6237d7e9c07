#pragma once

// The values that a parameter may take as the record or the module holds it, and the value it
// has before any part or set-up is loaded.
struct TValueRange {
    int Minimum;
    int Maximum;
    int Default;

    bool operator==(const TValueRange &) const = default;
};
