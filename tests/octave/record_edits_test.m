## readrecord on real records edited as a careless or hostile user edits
## them, each file built here from a record of the shared data folder
## (skipped where it is absent): a structure the format fixes broken, a
## count the header's rate and duration contradict, data after the declared
## end, a number cut short, a zero rate or count. Each must be refused with
## its line; none may read as a shorter, longer or shifted record.

## The file's lines, split after each "\n" (a "\r" before it stays).
%!function lines = linesOf (file)
%!  text = fileread (file);
%!  ends = find (text == "\n");
%!  starts = [1, ends(1:end-1) + 1];
%!  lines = arrayfun (@(a, b) text(a:b), starts, ends, "UniformOutput", false);
%!endfunction

## Line k's text with columns a..b (1-based) replaced by what.
%!function lines = replaceColumns (lines, k, a, what)
%!  lines{k}(a:a + numel (what) - 1) = what;
%!endfunction

## Line k with its first "from" made "to".
%!function lines = replaceText (lines, k, from, to)
%!  at = strfind (lines{k}, from);
%!  lines{k} = [lines{k}(1:at(1) - 1), to, lines{k}(at(1) + numel (from):end)];
%!endfunction

%!function lines = lastDataLineDeleted (lines)
%!  k = numel (lines);
%!  while (isempty (strtrim (lines{k})))
%!    k -= 1;
%!  endwhile
%!  lines(k) = [];
%!endfunction

%!shared data, have, d, cleanup
%! data = fullfile (getenv ("OSC_DATA_DIR"), "formats");
%! have = isfolder (data);
%! d = tempname ();
%! mkdir (d);
%! cleanup = onCleanup (@() remove_tree (d));

%!test
%! ## One row per edit: the record it starts from, the edit, the message.
%! if (! have)
%!   printf ("skipped: no %s\n", data);
%!   return;
%! endif
%! knet = fullfile (data, "knet", "CHB0021412312349.NS");
%! kik = fullfile (data, "kiknet", "NGNH311106302345.EW1");
%! cwa = fullfile (data, "cwa_taiwan", "1-EAS.dat");
%! v1 = fullfile (data, "csmip_dmg", "CE89146.V1");
%! v2 = fullfile (data, "csmip_dmg", "CE58667.V2");
%! esm = fullfile (data, "esm", "HL.DLFA..HNE.D.20190728.160908.C.ACC.ASC");
%! smc = fullfile (data, "usgs_smc", "0111a.smc");
%! cases = {
%!   "mag.NS", knet, @(l) l([1:4, 6:end]), ...
%!     "mag.NS, line 5: line 5 of a K-NET header is its 'Mag.' line, but this is \"Station Code      CHB002\""
%!   "memo.NS", knet, @(l) l([1:16, 18:end]), ...
%!     "memo.NS, line 17: line 17 of a K-NET header is its 'Memo.' line"
%!   "short.NS", knet, @lastDataLineDeleted, ...
%!     "short.NS, line 12: the header's step 0.01 s and record length 68 s call for about 6800 samples, but the data hold 6792"
%!   "double.NS", knet, @(l) l([1:100, 100:end]), ...
%!     "double.NS, line 12: .* call for about 6800 samples, but the data hold 6808"
%!   "short.EW1", kik, @lastDataLineDeleted, ...
%!     "short.EW1, line 12: .* call for about 12000 samples, but the data hold 11992"
%!   "short.dat", cwa, @lastDataLineDeleted, ...
%!     "short.dat, line [0-9]+: the header's step 0.02 s and record length 120 s call for about 6000 samples, but the data hold 5999"
%!   "double.V1", v1, @(l) l([1:100, 100:end]), ...
%!     "double.V1, line 1679: \"[^\"]*\" after the 13200 values of the block on line 28, where the channel's next block or its end \\(/&\\) should be"
%!   "after.V2", v2, @(l) [l, {"extra text\r\n"}], ...
%!     "after.V2, line 8590: \"extra text\" after the end \\(/&\\) of the last channel"
%!   "rate.V1", v1, @(l) replaceText (l, 28, "at 200 pts/sec", "at 0 pts/sec"), ...
%!     "rate.V1, line 28: the block's line gives no positive step"
%!   "count.V1", v1, @(l) replaceText (l, 28, " 13200 Accel", "     0 Accel"), ...
%!     "count.V1, line 28: the block's line declares no samples"
%!   "ndata.ASC", esm, @(l) replaceText (l, 30, "NDATA: 13876", "NDATA: 0"), ...
%!     "ndata.ASC, line 30: NDATA declares no samples"
%!   "count.smc", smc, @(l) replaceColumns (l, 14, 1, "         0"), ...
%!     "count.smc, line 13: the integer header declares no values"};
%! for i = 1:rows (cases)
%!   [name, source, edit, message] = cases{i, :};
%!   lines = edit (linesOf (source));
%!   f = fixture (d, name, [lines{:}]);
%!   fail ("readrecord (f)", message);
%! endfor

%!test
%! ## A PEER file cut inside its last number: NPTS still matches.
%! if (! have)
%!   printf ("skipped: no %s\n", data);
%!   return;
%! endif
%! text = fileread (fullfile (data, "peer_at2", "RSN763_LOMAP_GIL067.AT2"));
%! at = strfind (text, ".3362115E-03");
%! f = fixture (d, "cut.AT2", text(1:at(end) + 3));
%! fail ("readrecord (f)", "cut.AT2, line [0-9]+: the last sample, \"\\.336\", is written unlike the others \\(7 decimals, an exponent of 2 digits\\): the file is cut short inside it");

%!test
%! ## The edits' sources themselves still read.
%! if (! have)
%!   printf ("skipped: no %s\n", data);
%!   return;
%! endif
%! assert (numel (readrecord (fullfile (data, "knet", "CHB0021412312349.NS"))), 6800);
%! assert (numel (readrecord (fullfile (data, "csmip_dmg", "CE89146.V1"), "Channel", 1)), 13200);
