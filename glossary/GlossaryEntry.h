// One row of tbl_Data as the views see it.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

struct TGlossaryEntry {
    QString KIF;                    // the term; empty for an entry made in an empty result
    QString LEIRAS;                 // the description
    std::optional<std::int64_t> AZ; // assigned by the database; none until a new entry is posted

    friend bool operator==(const TGlossaryEntry &, const TGlossaryEntry &) = default;
};

// The columns a view can show; RecordChanged names one of them, or None.
enum class TEntryField { None, KIF, LEIRAS };
