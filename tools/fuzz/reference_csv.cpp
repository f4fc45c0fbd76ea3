#include "database/reference_csv.h"

#include "database/register_rows.h"

namespace {

template <class Row>
void read(QByteArrayView bytes)
{
    try {
        tambu::rowsFromCsv<Row>(bytes);
    } catch (const tambu::CsvError&) {
        // The one way in which a bad file may be refused.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size)
{
    // Between them, these two have every type of field.
    read<tambu::Produkt>(QByteArrayView(data, data + size));
    read<tambu::Icd10>(QByteArrayView(data, data + size));
    return 0;
}
