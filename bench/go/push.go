// A minimal Go program that does what one push does: POST one JSON message and exit.
// It is the benchmark's comparison program and uses the standard library only, so its
// trust store comes from the environment as every Go program's does (SSL_CERT_FILE,
// SSL_CERT_DIR, else the system's).
//
//	push URL TOKEN TEXT
package main

import (
	"bytes"
	"encoding/json"
	"fmt"
	"io"
	"net/http"
	"os"
)

func main() {
	if len(os.Args) != 4 {
		fmt.Fprintln(os.Stderr, "usage: push URL TOKEN TEXT")
		os.Exit(2)
	}
	body, _ := json.Marshal(map[string]any{"message": os.Args[3], "priority": 0})
	request, err := http.NewRequest("POST", os.Args[1]+"/message", bytes.NewReader(body))
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	request.Header.Set("Accept", "application/json")
	request.Header.Set("Content-Type", "application/json")
	request.Header.Set("X-Clarid-Key", os.Args[2])
	answer, err := http.DefaultClient.Do(request)
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	defer answer.Body.Close()
	if _, err := io.Copy(io.Discard, answer.Body); err != nil || answer.StatusCode != 200 {
		fmt.Fprintln(os.Stderr, answer.Status, err)
		os.Exit(1)
	}
}
