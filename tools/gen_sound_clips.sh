#!/usr/bin/env bash
# Makes the recorded speech the counter plays and writes it under
# resources/sound. Run it once after changing a wording; the clips are
# committed, so neither the build nor the tests need these tools:
#
#     apt-get install -y espeak-ng sox && bash tools/gen_sound_clips.sh
#
# resources/sound/amounts: the clips of the spoken amounts, a female set under
#   the plain names and a male set under the same names prefixed with "M".
# resources/sound: the spoken clock (female voice) and the reminder sound.
#
# Every clip is PCM, mono, 22050 samples per second, 8 bits per sample, with
# the silence at both ends trimmed.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/resources/sound"
mkdir -p "$out/amounts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

speak() {  # voice, text, target file
  espeak-ng -v "$1" -s 150 -w "$work/raw.wav" "$2"
  sox -V1 "$work/raw.wav" -r 22050 -c 1 -b 8 -e unsigned-integer "$3" \
    silence 1 0.01 1% reverse silence 1 0.01 1% reverse
}

# Clip name and the words it says.
amounts=(
  ONE 一  TWO 二  THREE 三  FOUR 四  FIVE 五  SIX 六  SEVEN 七  EIGHT 八  NINE 九
  LING 零  SHI 十  BAI 百  QIAN 千  WAN 万
  YUAN 元  JIAO 角  FEN 分  ZHEN 整  FU 负
  SN 收您  ZN 找您
)
for ((i = 0; i < ${#amounts[@]}; i += 2)); do
  speak cmn+f3 "${amounts[i+1]}" "$out/amounts/${amounts[i]}.wav"
  speak cmn+m3 "${amounts[i+1]}" "$out/amounts/M${amounts[i]}.wav"
done

clock=(
  TIMENOW 现在时间是  t0 凌晨  am 上午  pm 下午  em 晚上
  0 零  1 一  2 二  3 三  4 四  5 五  6 六  7 七  8 八  9 九  10 十  11 十一  12 十二
  t2 两  POINT 点  20 二十  30 三十  40 四十  50 五十  min 分
)
for ((i = 0; i < ${#clock[@]}; i += 2)); do
  speak cmn+f3 "${clock[i+1]}" "$out/${clock[i]}.wav"
done

# The reminder: two short rising tones.
sox -n -r 22050 -c 1 "$work/tone1.wav" synth 0.18 sine 880 fade 0 0.18 0.03 vol 0.5
sox -n -r 22050 -c 1 "$work/tone2.wav" synth 0.30 sine 1320 fade 0 0.30 0.12 vol 0.5
sox "$work/tone1.wav" "$work/tone2.wav" -r 22050 -c 1 -b 8 -e unsigned-integer "$out/msg.wav"
echo "clips written to $out"
