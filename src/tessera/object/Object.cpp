/*
 * Frees an object's attachment list and supplies its default texts through a temporary Class,
 * whose own overrides return the stored chain.
 */
#include <tessera/object/Object.h>

#include <tessera/object/Class.h>
#include <tessera/types/String.h>

namespace tessera {

Object::~Object()
{
    --referenceCount;
    while (attachments) {
        // The link is read before its node is freed.
        Attachment* next = attachments->next;
        delete attachments;
        attachments = next;
    }
}

String Object::getName() const
{
    return Class(*this).getName();
}

String Object::toString() const
{
    return Class(*this).toString();
}

bool Object::isValid() const
{
    return true;
}

String Object::getClassName() const
{
    return staticClassName();
}

String Object::staticClassName()
{
    return String("Object");
}

// The call is virtual, so a PropertyList gives "Object:PropertyList".
Class::Class(const Object& object) : name(object.getClassName())
{
}

} // namespace tessera
