// The helper executable "merovan-xlsread": reads one workbook in a process of
// its own, so that a damaged file that crashes the spreadsheet library never
// ends the program (platform/xlsreader.h).
#include "platform/xlsreader.h"

int main(int argc, char *argv[])
{
    return XlsReader::helperMain(argc, argv);
}
