%SHA256_HEX  SHA-256 of bytes, as 64 lower-case hexadecimal digits.
%
%   hex = sha256_hex (bytes)
%   hex = sha256_hex (bytes, portable)
%
%   bytes is a uint8 or char row (chars taken as bytes 0 to 255).  Octave's
%   hash ('sha256', ...) computes it where there is one, MATLAB's Java
%   (java.security.MessageDigest) where its JVM runs, and otherwise the
%   plain implementation below (FIPS 180-4), slower but the same digest;
%   portable = true forces that one (its tests compare it with the host's).

function hex = sha256_hex (bytes, portable)
  if (nargin < 2)
    portable = false;
  end
  bytes = double (bytes(:).');
  if (~portable && exist ('OCTAVE_VERSION', 'builtin') ~= 0 && exist ('hash') ~= 0)
    hex = hash ('sha256', char (bytes));
  elseif (~portable && exist ('OCTAVE_VERSION', 'builtin') == 0 && usejava ('jvm'))
    md = java.security.MessageDigest.getInstance ('SHA-256');
    md.update (typecast (uint8 (bytes), 'int8'));
    hex = sprintf ('%02x', typecast (md.digest (), 'uint8'));
  else
    hex = portableDigest (bytes);
  end
  hex = lower (hex(:).');
end

% The digest in doubles: every word is a whole number below 2^32, held
% exactly, additions reduced modulo 2^32.
function hex = portableDigest (bytes)
  k = hex2dec ({ ...
    '428a2f98' '71374491' 'b5c0fbcf' 'e9b5dba5' '3956c25b' '59f111f1' '923f82a4' 'ab1c5ed5' ...
    'd807aa98' '12835b01' '243185be' '550c7dc3' '72be5d74' '80deb1fe' '9bdc06a7' 'c19bf174' ...
    'e49b69c1' 'efbe4786' '0fc19dc6' '240ca1cc' '2de92c6f' '4a7484aa' '5cb0a9dc' '76f988da' ...
    '983e5152' 'a831c66d' 'b00327c8' 'bf597fc7' 'c6e00bf3' 'd5a79147' '06ca6351' '14292967' ...
    '27b70a85' '2e1b2138' '4d2c6dfc' '53380d13' '650a7354' '766a0abb' '81c2c92e' '92722c85' ...
    'a2bfe8a1' 'a81a664b' 'c24b8b70' 'c76c51a3' 'd192e819' 'd6990624' 'f40e3585' '106aa070' ...
    '19a4c116' '1e376c08' '2748774c' '34b0bcb5' '391c0cb3' '4ed8aa4a' '5b9cca4f' '682e6ff3' ...
    '748f82ee' '78a5636f' '84c87814' '8cc70208' '90befffa' 'a4506ceb' 'bef9a3f7' 'c67178f2'}).';
  h = hex2dec ({'6a09e667' 'bb67ae85' '3c6ef372' 'a54ff53a' ...
                '510e527f' '9b05688c' '1f83d9ab' '5be0cd19'}).';
  m = 2^32;
  n = numel (bytes);
  % One bit, zeros to 56 bytes modulo 64, the length in bits (8 bytes).
  padded = [bytes, 128, zeros(1, mod (55 - n, 64)), mod(floor ((8 * n) ./ 2.^(56:-8:0)), 256)];
  for at = 1:64:numel (padded)
    block = padded(at:at + 63);
    w = zeros (1, 64);
    w(1:16) = block(1:4:end) * 2^24 + block(2:4:end) * 2^16 + block(3:4:end) * 2^8 + block(4:4:end);
    for t = 17:64
      x = w(t - 15);
      y = w(t - 2);
      s0 = bitxor (bitxor (rotr (x, 7), rotr (x, 18)), floor (x / 2^3));
      s1 = bitxor (bitxor (rotr (y, 17), rotr (y, 19)), floor (y / 2^10));
      w(t) = mod (w(t - 16) + s0 + w(t - 7) + s1, m);
    end
    a = h(1);  b = h(2);  c = h(3);  d = h(4);
    e = h(5);  f = h(6);  g = h(7);  hh = h(8);
    for t = 1:64
      S1 = bitxor (bitxor (rotr (e, 6), rotr (e, 11)), rotr (e, 25));
      ch = bitxor (bitand (e, f), bitand (m - 1 - e, g));
      t1 = mod (hh + S1 + ch + k(t) + w(t), m);
      S0 = bitxor (bitxor (rotr (a, 2), rotr (a, 13)), rotr (a, 22));
      maj = bitxor (bitxor (bitand (a, b), bitand (a, c)), bitand (b, c));
      t2 = mod (S0 + maj, m);
      hh = g;  g = f;  f = e;  e = mod (d + t1, m);
      d = c;  c = b;  b = a;  a = mod (t1 + t2, m);
    end
    h = mod (h + [a, b, c, d, e, f, g, hh], m);
  end
  hex = sprintf ('%08x', h);
end

% x rotated right by s bits, as a 32-bit word.
function y = rotr (x, s)
  y = floor (x / 2^s) + mod (x, 2^s) * 2^(32 - s);
end
