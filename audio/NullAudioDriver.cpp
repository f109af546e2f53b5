#include "audio/NullAudioDriver.h"

NullAudioDriver g_nullAudioDriver;

AudioError NullAudioDriver::GetAudioCaps(AudioCaps*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::PingAudio()
{
    return kAudioOk;
}

AudioError NullAudioDriver::OpenAudio(AudioInfo*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::CloseAudio()
{
    return kAudioOk;
}

AudioError NullAudioDriver::UpdateAudio()
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetAudioCallback(AudioTimerProc)
{
    return kAudioOk;
}

AudioError NullAudioDriver::OpenVoices(u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::CloseVoices()
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetAudioTimerProc(AudioTimerProc)
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetAudioTimerRate(u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetAudioMixerValue(u32, u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetAudioDataAvail()
{
    return kAudioOk;
}

AudioError NullAudioDriver::CreateAudioData(AudioWave*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::DestroyAudioData(AudioWave*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::WriteAudioData(AudioWave*, u32, u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::PrimeVoice(u32, AudioWave*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::StartVoice(u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::StopVoice(u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetVoicePosition(u32, u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetVoiceFrequency(u32, u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetVoiceVolume(u32, u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetVoicePanning(u32, u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetVoicePosition(u32, u32*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetVoiceFrequency(u32, u32*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetVoiceVolume(u32, u32*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetVoicePanning(u32, u32*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetVoiceStatus(u32, bool*)
{
    return kAudioOk;
}
