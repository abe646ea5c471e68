// A program built against the installed framework package.
#include <tessera/types/String.h>

#include <cstdio>

int main()
{
    tessera::String name("Tessera");
    name.append(" consumer");
    std::printf("%s: %s\n", name.getText(), name.getClassName().getText());
    return name.getClassName() == "Object:String" ? 0 : 1;
}
