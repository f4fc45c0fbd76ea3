/*
 * Starts the program as the head office edition.
 */
#include "app/program.h"

int main(int argc, char** argv)
{
    return tambu::hoved(tambu::Edition::HeadOffice, argc, argv);
}
