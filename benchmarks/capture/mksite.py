# A small site for Save Web Page and Links: index.html links M pages
# (page000.html ...), each with its own text, a shared style sheet and
# P pictures of its own (PNG, one colour each).
import os, sys
from site_files import png, w
M = int(sys.argv[1]) if len(sys.argv) > 1 else 100
root = sys.argv[2] if len(sys.argv) > 2 else "site"
P = int(sys.argv[3]) if len(sys.argv) > 3 else 5
os.makedirs(root, exist_ok=True); os.chdir(root)
w("css/site.css", "body { font-family: sans-serif; } img { width: 8px; }\n")
links = "\n".join(f'<li><a href="page{i:03d}.html">Page {i}</a></li>' for i in range(M))
w("index.html", f'<!doctype html><html><head><meta charset="utf-8"><title>Site</title>'
  f'<link rel="stylesheet" href="css/site.css"></head><body><h1>Site</h1><ul>\n{links}\n</ul></body></html>\n')
for i in range(M):
    pics = "".join(f'<img src="img/{i:03d}/{k}.png" alt="p{i}-{k}">' for k in range(P))
    for k in range(P): png(f"img/{i:03d}/{k}.png", 1 + i * P + k)
    w(f"page{i:03d}.html", f'<!doctype html><html><head><meta charset="utf-8"><title>Page {i}</title>'
      f'<link rel="stylesheet" href="css/site.css"></head><body><h1>Page {i}</h1>'
      f'<p>The words of page {i}, kept with the page.</p>{pics}<a href="index.html">home</a></body></html>\n')
