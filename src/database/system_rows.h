/*
 * Maps four tables to plain structs that hold one row each. Every struct names its table and has a
 * fields function that passes each column name, paired with the member that holds it, to a
 * callback. Since row is taken as auto&, the one list serves both a const row that is read from
 * and a mutable one that is filled. A member left out of fields would still count in operator==
 * but never reach the callback.
 */
#pragma once

#include "platform/table.h"

namespace tambu {

/// The one row of settings and counters.
struct Oppsett {
    static constexpr auto table = "oppsett";

    int dbversjon = 0;
    int oppgjoerid = 0;
    int edinr = 0;
    // A default QDate is null, so an unset date differs from any real day, whereas an unset
    // counter looks like 0.
    QDate edidato;
    int ediformatnr = 0;
    // One of the values in invoiceNumberMode, 1 to 3; the default 0 is none of them.
    int faktauto = 0;
    QString fakturadel1;
    QString fakturadel2;
    // The last number used. The next invoice number is fakturadel1, this plus one, and
    // fakturadel2: parts A and B around 41 give A42B, cut to 15 characters.
    std::int64_t pafaktnr = 0;
    QString kataloginn;
    QString katalogut;
    QString kataloglokal;
    bool autorapp = false;
    bool autosamleregn = false;
    bool autolist = false;
    bool autoregn = false;
    bool autokred = false;
    bool autougyldig = false;
    bool vismerknad = false;
    QString tknr;
    QString tknavn;
    QString tktelefon;
    // The last receipt number used, stored modulo 10000: after 9999 the search for a free name
    // goes on at 0000.
    int ftpmeldnr = 0;
    bool huxinit = false;
    /// The last settlement file that gave no settlement and was answered, with the name of its receipt: until the file
    /// is filed, and the receipt renamed, the next run finishes both without answering the file again.
    QString kvittinnfil;
    QDate datoreindex;

    static void fields(auto& row, auto&& field)
    {
        field({"dbversjon"}, row.dbversjon);
        field({"oppgjoerid"}, row.oppgjoerid);
        field({"edinr"}, row.edinr);
        field({"edidato"}, row.edidato);
        field({"ediformatnr"}, row.ediformatnr);
        field({"faktauto"}, row.faktauto);
        field({"fakturadel1", 15}, row.fakturadel1);
        field({"fakturadel2", 15}, row.fakturadel2);
        field({"pafaktnr"}, row.pafaktnr);
        field({"kataloginn"}, row.kataloginn);
        field({"katalogut"}, row.katalogut);
        field({"kataloglokal"}, row.kataloglokal);
        field({"autorapp"}, row.autorapp);
        field({"autosamleregn"}, row.autosamleregn);
        field({"autolist"}, row.autolist);
        field({"autoregn"}, row.autoregn);
        field({"autokred"}, row.autokred);
        field({"autougyldig"}, row.autougyldig);
        field({"vismerknad"}, row.vismerknad);
        field({"tknr", 4}, row.tknr);
        field({"tknavn", 30}, row.tknavn);
        field({"tktelefon", 8}, row.tktelefon);
        field({"ftpmeldnr"}, row.ftpmeldnr);
        field({"huxinit"}, row.huxinit);
        field({"datoreindex"}, row.datoreindex);
        field({"kvittinnfil", 300}, row.kvittinnfil);
    }

    bool operator==(const Oppsett&) const = default;
};

/// A user's EDI certificate.
struct Brukerinfo {
    static constexpr auto table = "brukerinfo";

    QString brukerid;
    QString edisertifikatid;

    static void fields(auto& row, auto&& field)
    {
        field({"brukerid", 8}, row.brukerid);
        field({"edisertifikatid", 80}, row.edisertifikatid);
    }

    bool operator==(const Brukerinfo&) const = default;
};

/// A row of the event log.
struct Logg {
    static constexpr auto table = "logg";

    QDate dato;
    QString tid;
    QString sign;
    QString kategori;
    // Receipt logging shortens paths to fit the 50 given in fields: three dots and the last 47
    // characters, or a label of 20, the dots and 27.
    QString kommentar;
    int oppgjoerid = 0;
    QString orgnummer;
    QString avdelingsnr;
    int lopenr = 0;
    // Receipt logging passes the current settlement's number here.
    QString regnid;

    static void fields(auto& row, auto&& field)
    {
        field({"dato"}, row.dato);
        field({"tid", 8}, row.tid);
        field({"sign", 12}, row.sign);
        field({"kategori", 20}, row.kategori);
        field({"kommentar", 50}, row.kommentar);
        field({"oppgjoerid"}, row.oppgjoerid);
        field({"orgnummer", 9}, row.orgnummer);
        field({"avdelingsnr", 5}, row.avdelingsnr);
        field({"lopenr"}, row.lopenr);
        field({"regnid", 10}, row.regnid);
    }

    bool operator==(const Logg&) const = default;
};

/// A row of the usage log.
struct Loggbruk {
    static constexpr auto table = "loggbruk";

    QString brukerid;
    QDateTime datotid;
    QString funksjon;
    int oppgjoerid = 0;
    std::int64_t sjekksum = 0;

    static void fields(auto& row, auto&& field)
    {
        field({"brukerid", 8}, row.brukerid);
        field({"datotid"}, row.datotid);
        field({"funksjon", 12}, row.funksjon);
        field({"oppgjoerid"}, row.oppgjoerid);
        field({"sjekksum"}, row.sjekksum);
    }

    bool operator==(const Loggbruk&) const = default;
};

} // namespace tambu
