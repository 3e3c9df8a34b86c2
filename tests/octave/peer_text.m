## The text of a PEER file of the samples p in g, 17 significant digits,
## five to a row: the record files the record-set tests write.
function text = peer_text (p, dt)
  text = sprintf (["PEER NGA STRONG MOTION DATABASE RECORD\nTest record\n" ...
                   "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=%7d, DT=%9.4f SEC\n"], ...
                  numel (p), dt);
  body = sprintf (" %24.16E %24.16E %24.16E %24.16E %24.16E\n", p);
  if (mod (numel (p), 5) != 0)
    body(end+1) = "\n";
  endif
  text = [text, regexprep(body, "\n\n$", "\n")];
endfunction
