/*
 * Defines the rows of the register tables as plain structs that generic table code handles through
 * a table name and a static fields() function. fields() passes each member to a callback together
 * with its column name and, for texts, a width. The order of those calls matters: the CSV import
 * takes the first field as the key and pairs the rest with the header's columns in turn. A member
 * left out of fields() would be invisible to that code.
 */
#pragma once

#include "platform/table.h"

namespace tambu {

/// A workshop.
struct Leverandoer {
    static constexpr auto table = "leverandoer";

    QString orgnummer;
    QString navn;

    // `row` is deduced, so the same function serves a const row that is read and a mutable one
    // that is filled.
    static void fields(auto& row, auto&& field)
    {
        // The import refuses a tenth character here, not counting trailing blanks.
        field({"orgnummer", 9}, row.orgnummer);
        field({"navn", 30}, row.navn);
    }

    // Compares every member, so a new one is included without further change, whereas fields()
    // must be extended by hand.
    bool operator==(const Leverandoer&) const = default;
};

/// A department of a workshop, with the period in which it may settle directly.
struct Avdeling {
    static constexpr auto table = "avdeling";

    // Departments of one workshop share this value; findAvdeling() needs avdelingsnr as well.
    QString orgnummer;
    QString avdelingsnr;
    QString avdelingsnavn;
    QString bankkonto;
    QString trygdekontor;
    QDate fradato;
    QDate tildato;

    static void fields(auto& row, auto&& field)
    {
        field({"orgnummer", 9}, row.orgnummer);
        field({"avdelingsnr", 5}, row.avdelingsnr);
        field({"avdelingsnavn", 30}, row.avdelingsnavn);
        field({"bankkonto", 11}, row.bankkonto);
        field({"trygdekontor", 4}, row.trygdekontor);
        field({"fradato"}, row.fradato);
        field({"tildato"}, row.tildato);
    }

    bool operator==(const Avdeling&) const = default;
};

/// A municipality.
struct Kommune {
    static constexpr auto table = "kommune";

    QString kommunenr;
    QString kommunenavn;

    static void fields(auto& row, auto&& field)
    {
        field({"kommunenr", 4}, row.kommunenr);
        field({"kommunenavn", 25}, row.kommunenavn);
    }

    bool operator==(const Kommune&) const = default;
};

/// A postal place.
struct Poststed {
    static constexpr auto table = "poststed";

    // Kept as text, so that a leading zero, as in 0150, survives.
    QString postnr;
    QString poststed;
    QString kommunenr;

    static void fields(auto& row, auto&& field)
    {
        field({"postnr", 4}, row.postnr);
        field({"poststed", 32}, row.poststed);
        field({"kommunenr", 4}, row.kommunenr);
    }

    bool operator==(const Poststed&) const = default;
};

/// An article of the agency's product register, for one period of validity.
struct Produkt {
    static constexpr auto table = "produkt";

    // The import compares the key with its default value, so article number 0 is refused as
    // missing.
    int artikkelnr = 0;
    QString artnavn;
    int iso9999 = 0;
    Amount pris;
    // findProdukt() counts both days as part of the period, and reads a null date as no limit on
    // that side.
    QDate gyldigfra;
    QDate gyldigtil;
    // The member's type selects the readCell() overload, and with it the largest number the import
    // accepts.
    std::int64_t bokfkonto = 0;
    bool aktivhjlpm = false;

    static void fields(auto& row, auto&& field)
    {
        field({"artikkelnr"}, row.artikkelnr);
        field({"artnavn", 95}, row.artnavn);
        field({"iso9999"}, row.iso9999);
        field({"pris"}, row.pris);
        field({"gyldigfra"}, row.gyldigfra);
        field({"gyldigtil"}, row.gyldigtil);
        field({"bokfkonto"}, row.bokfkonto);
        field({"aktivhjlpm"}, row.aktivhjlpm);
    }

    bool operator==(const Produkt&) const = default;
};

/// A diagnosis code.
struct Icd10 {
    static constexpr auto table = "icd10";

    QString icd10;
    QString tekst;
    // An empty cell in the CSV leaves the date null.
    QDate gyldigfra;
    QDate gyldigtil;

    static void fields(auto& row, auto&& field)
    {
        field({"icd10", 6}, row.icd10);
        field({"tekst", 70}, row.tekst);
        field({"gyldigfra"}, row.gyldigfra);
        field({"gyldigtil"}, row.gyldigtil);
    }

    bool operator==(const Icd10&) const = default;
};

/// An office of the agency.
struct Trkontor {
    static constexpr auto table = "trkontor";

    QString tknr;
    QString tknavn;

    // A header that names a column not listed here fails the import of the whole text.
    static void fields(auto& row, auto&& field)
    {
        field({"tknr", 4}, row.tknr);
        field({"tknavn", 30}, row.tknavn);
    }

    bool operator==(const Trkontor&) const = default;
};

} // namespace tambu
