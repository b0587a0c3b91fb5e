// Prints the main program path and the two icon locations for every line read, so a test can
// change the program's folder between two calls of one run.
#include "core/filetypes.h"

#include <QTextStream>

using namespace orv;

int main()
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    QString line;
    while (in.readLineInto(&line))
        out << GetMainAppPath() << '|' << GetDocIconPath() << '|' << GetLauncherIconLocation()
            << Qt::endl;
    return 0;
}
