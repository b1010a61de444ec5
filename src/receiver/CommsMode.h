#pragma once

// How the run reaches the receiver. This is not the settings key "Mode": that one stores the
// item of the connection choice (0 first USB driver, 1 second USB driver, 2 FTP), which the
// connection set-up maps to this once (ApplyConnectionChoice).
enum class CommsMode { Demonstration, Usb, Ftp };
