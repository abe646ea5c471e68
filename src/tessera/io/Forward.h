/*
 * Names the io classes so that headers holding only pointers need no full definitions.
 */
#pragma once

namespace tessera::io {

class Content;
class Directory;
class DirectoryNode;
class File;
class FileInputStream;
class FileOutputStream;
class InputStream;
class IOException;
class OutputStream;
class Stream;
class StreamFactory;
class SystemFile;

} // namespace tessera::io
