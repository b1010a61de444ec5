#pragma once

// The screens before the run touches the receiver.
bool ShowSplash();
void ShowCommsScreen();
void ShowFtpScreen();
void DoContinue();
void UseIPAddress();
void UseServerName();
