#pragma once

// The errno value that tells why the read or write on a stream that just
// failed failed, as the Linux build would tell it.
int stream_error();
