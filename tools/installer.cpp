#include "frame/installation.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>

namespace {

constexpr auto usage = "Bruk: tambuinst HOVEDKATALOG [REFERANSEKATALOG]\n"
                       "Lager en ny installasjon, eller bytter ut referansetabeller i en som finnes.\n"
                       "REFERANSEKATALOG har én eller flere av filene kommune.csv, poststed.csv, trkontor.csv,\n"
                       "icd10.csv og produkt.csv.\n";

} // namespace

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() > 2 || arguments[0].isEmpty() || arguments[0].startsWith(u'-')) {
        std::cerr << usage;
        return 2;
    }
    try {
        tambu::install(arguments[0], arguments.value(1));
    } catch (const std::exception& error) {
        std::cerr << "tambuinst: " << error.what() << '\n';
        return 1;
    }
    std::cout << "Installasjonen i " << arguments[0].toStdString() << " er klar.\n";
    return 0;
}
